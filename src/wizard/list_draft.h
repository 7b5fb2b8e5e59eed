// What the new-list pages have gathered by the time a list is created: the values of the name,
// address, server and handling pages, and either the custom fields of a regular list or the outside
// source of a linked one. The pages fill it; CreateList turns it into a list row and a member table.
#pragma once

#include "storage/list_record.h"

#include <QString>
#include <QStringList>

namespace calvetta::wizard {

enum class SourceKind
{
    None = 0,
    AccessFile = 1,
    ExcelFile = 2,
    OdbcSource = 3,
};

struct ServerEntries
{
    QString server;
    int port = 0; // 0: the mail kit's default
    QString user;
    QString password;
};

struct ListDraft
{
    // The list's name and address pages.
    QString name;
    QString description;
    QString address; // as typed; stored lower-cased and trimmed
    QString friendlyName;

    // The incoming server and the handling of incoming messages.
    ServerEntries incoming;
    int mailboxKind = 0; // POPAUTH: 0 POP3, 1 POP3 SSL, 2 IMAP, 3 IMAP SSL, 4 IMAP StartTLS
    bool alias = false;  // the list shares its mailbox with other addresses
    QString forwardAddress;
    bool processIncoming = false;
    QString subscribeKeyword;
    QString removeKeyword;
    storage::OtherMail otherMail = storage::OtherMail::ForwardThenDelete;

    // The outgoing server; in the pickup-folder mode `outgoing.server` is the folder.
    ServerEntries outgoing;
    storage::SmtpMode smtpMode = storage::SmtpMode::Login;
    bool sameCredentials = false; // send with the incoming user and password

    // A regular list: the names of its custom fields, in list order, without "EMAIL".
    QStringList customFields;

    // A linked list: its outside source.
    bool linked = false;
    SourceKind sourceKind = SourceKind::None;
    QString sourcePath;    // the file, or the connect string of an ODBC source
    QString connectString; // without a leading "ODBC;"
    QString table;
    QString emailColumn;
    QStringList selectedColumns; // the further columns, in the order shown
};

} // namespace calvetta::wizard
