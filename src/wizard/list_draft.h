// What the new-list pages have gathered by the time a list is created, beside the servers that the
// wizard's context holds: the name, address and handling pages, and either the custom fields of a
// regular list or the outside source of a linked one. CreateList turns both into a list row and a
// member table.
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

struct ListDraft
{
    // The list's name and address pages.
    QString name;
    QString description;
    QString address; // as typed; stored lower-cased and trimmed
    QString friendlyName;

    // The handling of incoming messages.
    bool alias = false; // the list shares its mailbox with other addresses
    QString forwardAddress;
    bool processIncoming = false;
    QString subscribeKeyword;
    QString removeKeyword;
    storage::OtherMail otherMail = storage::OtherMail::ForwardThenDelete;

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
