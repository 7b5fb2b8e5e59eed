// What the mailing tests share: a data folder with its send/ folder, a list with its member table in the
// database under test, and a host that records what the run tells it and stops it where a test says.
#pragma once

#include "platform/database/connection.h"
#include "service/mailing/mailing_host.h"
#include "storage/list_record.h"
#include "storage/member_table.h"
#include "storage/recordsets.h"
#include "support/temp_folder.h"

#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>
#include <vector>

#include <QDir>
#include <QStringList>

namespace calvetta::testing {

using service::MailingProgress;

inline QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// Lines for a failure message.
inline std::string Dump(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

inline const QString kMemberTable = QStringLiteral("TAVO_L1");

// A list with its own member table and two custom fields, First and City.
inline storage::CListRecord MemberList()
{
    storage::CListRecord list;
    list.main.identifier = QStringLiteral("L1");
    list.main.name = QStringLiteral("Jazz");
    list.main.address = QStringLiteral("jazz@example.org");
    list.main.friendlyName = QStringLiteral("Jazz Club");
    list.memberTable = kMemberTable;
    list.ext.fieldCount = 2;
    list.ext.fieldNames = QStringList{QStringLiteral("First"), QStringLiteral("City")};
    return list;
}

// The same list as its row of TAVO9_LISTS, sending to an SMTP server on loopback.
inline storage::ListRow MemberListRow()
{
    storage::ListRow list;
    list.LISTID = QStringLiteral("L1");
    list.LISTNAME = QStringLiteral("Jazz");
    list.LISTEMAIL = QStringLiteral("jazz@example.org");
    list.LISTFNAME = QStringLiteral("Jazz Club");
    list.DBTABLE = kMemberTable;
    list.SMTPSERVER = QStringLiteral("127.0.0.1");
    list.SMTPTIMEOUT = 10;
    list.EXTNUMOFIELDS = 2;
    list.F1 = QStringLiteral("First");
    list.F2 = QStringLiteral("City");
    return list;
}

inline void StoreList(db::Connection& connection, const storage::ListRow& list)
{
    storage::ALISTDB lists(connection);
    ASSERT_TRUE(lists.OpenTable());
    lists.AddNew();
    static_cast<storage::ListRow&>(lists) = list;
    ASSERT_TRUE(lists.Update());
}

// A mailing as the editor writes it, personalised with the list's two fields.
inline const QByteArray kMailing = "From: editor@example.org\r\n"
                                   "Subject: draft\r\n"
                                   "MIME-Version: 1.0\r\n"
                                   "Content-Type: text/plain; charset=\"utf-8\"\r\n"
                                   "Content-Transfer-Encoding: quoted-printable\r\n"
                                   "\r\n"
                                   "Hello [First] in [City]!\r\n";

struct Member
{
    Member(QString address, storage::MemberStatus status = storage::MemberStatus::Active, QString first = {},
           QString city = {})
        : address(std::move(address)), status(status), first(std::move(first)), city(std::move(city))
    {}
    QString address;
    storage::MemberStatus status;
    QString first, city;
};

inline void AddMembers(db::Connection& connection, const std::vector<Member>& members)
{
    storage::Database::CreateTable(connection, kMemberTable);
    db::Transaction transaction(connection, db::TransactionKind::Write);
    for (const Member& member : members)
        connection.Execute(QStringLiteral("INSERT INTO %1 (\"TAVO_EMAIL\", \"TAVO_STATUS\", \"TAVO_RCVD\", "
                                          "\"TAVO_F0\", \"TAVO_F1\") VALUES (?, ?, 0, ?, ?)")
                               .arg(connection.Quote(kMemberTable)),
                           {member.address, static_cast<int>(member.status), member.first, member.city});
    transaction.Commit();
}

// How many mailings the member has received (TAVO_RCVD).
inline int Received(db::Connection& connection, const QString& address)
{
    return static_cast<int>(db::ToNumber(connection.QueryValue(
        QStringLiteral("SELECT \"TAVO_RCVD\" FROM \"%1\" WHERE \"TAVO_EMAIL\" = ?").arg(kMemberTable),
        {address})));
}

// A data folder as the setup leaves it, with the folders that the service writes into.
class DataFolder
{
public:
    DataFolder()
    {
        QDir(m_folder.Path()).mkpath(QStringLiteral("send"));
        QDir(m_folder.Path()).mkpath(QStringLiteral("logs"));
        QDir(m_folder.Path()).mkpath(QStringLiteral("temp"));
    }
    QString Path(const QString& name = {}) const { return m_folder.Path(name); }
    void WriteBlacklist(const QStringList& entries) const
    {
        WriteBytes(Path(QStringLiteral("blacklist9.txt")), entries.join(QLatin1Char('\n')).toUtf8());
    }

private:
    TempFolder m_folder;
};

// Records the log and the command-file keys, and answers the stop check by a rule of the test.
class RecordingHost final : public service::MailingReporter, public service::StopSignal
{
public:
    // The stop check's answer for its n-th call (from 1); once true, it stays true.
    std::function<bool(int call)> stopWhen = [](int) { return false; };
    // The kind of that stop: the stop control, unless the machine is going down or it is a cancel.
    bool goingDown = false;
    bool cancelled = false;

    void Log(const QString& text) override { lines << text; }
    void WriteLastError(const QString& text) override { lastError = text; }
    void WriteProgress(const MailingProgress& value) override { progress.push_back(value); }
    void WriteCurrentJob(const QString& list, const QString& subject) override
    {
        jobs.emplace_back(list, subject);
    }
    void WriteGuiCommand(const QString& command) override { guiCommands << command; }

    bool StopRequested() override
    {
        ++stopChecks;
        stopped = stopped || stopWhen(stopChecks);
        return stopped;
    }
    bool MachineGoingDown() override { return stopped && goingDown; }
    bool Cancelled() override { return stopped && cancelled; }

    // The log lines that begin with the text.
    QStringList LinesStartingWith(const QString& start) const
    {
        QStringList found;
        for (const QString& line : lines)
            if (line.startsWith(start))
                found << line;
        return found;
    }
    bool Logged(const QString& line) const { return lines.contains(line); }

    QStringList lines;
    QString lastError;
    std::vector<MailingProgress> progress;
    std::vector<std::pair<QString, QString>> jobs;
    QStringList guiCommands;
    int stopChecks = 0;
    bool stopped = false;
};

} // namespace calvetta::testing
