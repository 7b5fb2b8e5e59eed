// The report that ends a mailing a client submitted: default/report.msg9 of the data folder, filled
// with the mailing's figures and dates, mailed to the client over the run's session or written into
// the list's pickup folder. The run decides whether a report is due and logs the outcome.
#pragma once

#include <cstdint>
#include <functional>

#include <QString>

namespace calvetta::storage {
struct CListRecord;
struct TaskRow;
struct UserRow;
class CTmsgMessage;
} // namespace calvetta::storage
namespace calvetta::mail {
class CMailSession;
}

namespace calvetta::service {

// What the report takes from the run besides the list, the client and the task.
struct ReportSettings
{
    QString dataFolder;                    // DATADIR, with or without its trailing slash
    QString mailerSetting;                 // XMAILER of config9.brenik
    int messagesPerConnection = 20;        // EXTMAXCON; 0 or less renews the connection every time
    std::function<QString()> makeUniqueId; // ##RID##, once per report; empty: MakeUniqueId
};

// The report's placeholders filled into the message's subject, text and HTML (##PWTESTDATA## in the
// HTML only). `client.EMAIL` is the decoded address. Trailing white space of both bodies goes first.
void FillTaskReport(storage::CTmsgMessage& report, const storage::CListRecord& list,
                    const storage::UserRow& client, const storage::TaskRow& task, const QString& uniqueId);

// "%Dd, %Hh, %Mm, %Ss" of the run's span: 0d, 01h, 02m, 03s.
QString DurationText(std::int64_t seconds);

// Sends the report to the client's address (client.EMAIL, already decoded). Empty when it was sent or
// written into the pickup folder, else the reason: "Could not open file: ...", "Cannot create temp
// file: ...", "Cannot read temp file: ...", "ERROR: Cannot save message: ...", "Failed to send user
// report message: ...".
QString SendTaskReport(const storage::CListRecord& list, const storage::UserRow& client,
                       const storage::TaskRow& task, mail::CMailSession& session,
                       const ReportSettings& settings);

} // namespace calvetta::service
