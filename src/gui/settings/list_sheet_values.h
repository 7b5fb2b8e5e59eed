// What the list settings sheet shows of one list, and how those values come from a list definition and
// go back into it after OK. The pages edit these values only; no page touches the record.
#pragma once

#include "storage/list_record.h"

#include <array>

#include <QString>
#include <QStringList>

namespace calvetta::gui {

// The three automatic responses, in the order of the responders page.
enum class Responder
{
    Subscribe,
    Remove,
    Error,
};
inline constexpr int kResponderCount = 3;

struct ResponderChoice
{
    bool enabled = false;
    bool useDefault = false; // the shared message of all lists
    bool useOwn = false;     // the list's own message
};

struct ListSheetValues
{
    QString listId;
    bool linked = false;

    // names
    QString name, description, address, friendlyName;

    // database and custom fields: a copy, so that Cancel leaves the list's names as they were
    QString connection, table, primaryKey, emailColumn;
    QStringList fieldNames;

    // incoming messages
    bool incoming = false;
    int otherMail = 0; // storage::OtherMail
    QString forwardAddress, subscribeKeyword, removeKeyword;

    // mailbox
    QString popServer, popUser, popPassword;
    int popPort = 0, popTimeout = 0;
    bool aliases = false;
    int mailboxKind = 0; // 0 POP3, 1 POP3 over SSL, 2 IMAP, 3 IMAP over SSL, 4 IMAP with StartTLS

    // SMTP
    QString smtpServer, smtpUser, smtpPassword;
    int smtpPort = 0, smtpTimeout = 0, smtpMode = 0; // storage::SmtpMode
    bool sameAsMailbox = false;
    // choice indexes of the four limit lists
    int limitMessages = 0, limitHours = 0, pauseSeconds = 0, pauseAfter = 0;

    // responses and opt-in
    std::array<ResponderChoice, kResponderCount> responders;
    int doubleOptIn = 0;
    bool defaultConfirmation = false, ownConfirmation = false;
};

// The values of the sheet for `record`. `databaseLink` is the program's own connect string, which a list
// with its own member table shows as its connection.
ListSheetValues SheetValuesOf(const storage::CListRecord& record, const QString& databaseLink);

// Writes the values back after OK: addresses lower-cased and trimmed, the SMTP account taken from the
// mailbox when the sheet says so, the charset UTF-8, the custom field names as edited.
void StoreSheetValues(const ListSheetValues& values, storage::CListRecord& record);

// What the port and timeout fields of the server pages take.
inline constexpr int kHighestPort = 65535;
inline constexpr int kLongestTimeoutSeconds = 3600;

// A custom field name as typed, made fit to be a column and a web-form key. `position` (from 0) names
// the field when nothing of the typed name is left.
QString CleanFieldName(const QString& typed, int position);
// The name that Add gives the field at `position` (from 0).
QString NewFieldName(int position);
inline constexpr int kMaxCustomFields = 15;

} // namespace calvetta::gui
