#include "gui/settings/list_sheet_values.h"

namespace calvetta::gui {

namespace {

using storage::CListRecord;

// The record's field of each responder, in the order of Responder.
constexpr std::int32_t CListRecord::*kResponderFields[kResponderCount] = {
    &CListRecord::welcome, &CListRecord::goodbye, &CListRecord::error};

// The stored responder value: 0 off, 1 the shared default message, 2 the list's own.
enum class ResponderValue : std::int32_t
{
    Off = 0,
    Default = 1,
    Own = 2,
};

ResponderChoice ChoiceOf(std::int32_t stored)
{
    return {stored != static_cast<std::int32_t>(ResponderValue::Off),
            stored == static_cast<std::int32_t>(ResponderValue::Off) ||
                stored == static_cast<std::int32_t>(ResponderValue::Default),
            stored == static_cast<std::int32_t>(ResponderValue::Own)};
}

std::int32_t ValueOf(const ResponderChoice& choice)
{
    if (!choice.enabled)
        return static_cast<std::int32_t>(ResponderValue::Off);
    return static_cast<std::int32_t>(choice.useOwn ? ResponderValue::Own : ResponderValue::Default);
}

QString Address(const QString& typed)
{
    return typed.toLower().trimmed();
}

// Characters that a column name or a web-form key cannot hold.
const QString kRemovedFromFieldNames = QStringLiteral("'\"@+-*/%&");

} // namespace

ListSheetValues SheetValuesOf(const CListRecord& record, const QString& databaseLink)
{
    ListSheetValues values;
    values.listId = record.main.identifier;
    values.linked = record.ext.kind == 1;

    values.name = record.main.name;
    values.description = record.main.description;
    values.address = record.main.address;
    values.friendlyName = record.main.friendlyName;

    values.connection = values.linked ? record.ext.connectString : databaseLink;
    values.table = values.linked ? record.ext.table : record.memberTable;
    values.primaryKey = values.linked ? record.ext.emailColumn : QStringLiteral("EMAIL");
    values.emailColumn = record.ext.emailColumn;
    values.fieldNames = record.ext.fieldNames;

    values.incoming = record.main.active != 0;
    values.otherMail = record.pop.otherMail;
    values.forwardAddress = record.main.adminAddress;
    values.subscribeKeyword = record.subscribeKeyword;
    values.removeKeyword = record.removeKeyword;

    values.popServer = record.pop.server;
    values.popPort = record.pop.port;
    values.popTimeout = record.pop.timeout;
    values.popUser = record.pop.user;
    values.popPassword = record.pop.password;
    values.aliases = record.pop.alias;
    values.mailboxKind = storage::MailboxKind(record.pop);

    values.smtpServer = record.smtp.server;
    values.smtpPort = record.smtp.port;
    values.smtpTimeout = record.smtp.timeout;
    values.smtpMode = record.smtp.mode;
    values.sameAsMailbox = record.pop.user == record.smtp.user && record.pop.password == record.smtp.password;
    values.smtpUser = record.smtp.user;
    values.smtpPassword = record.smtp.password;
    values.limitMessages = record.smtp.limitMessages;
    values.limitHours = record.smtp.limitHours;
    values.pauseSeconds = record.smtp.pauseSeconds;
    values.pauseAfter = record.smtp.pauseAfter;

    for (int responder = 0; responder < kResponderCount; ++responder)
        values.responders[responder] = ChoiceOf(record.*kResponderFields[responder]);
    // A linked list's members cannot subscribe by mail, so it gets no subscribe response.
    if (values.linked)
        values.responders[static_cast<int>(Responder::Subscribe)] = {};

    values.doubleOptIn = record.doubleOptIn;
    values.defaultConfirmation = !values.linked && record.ownConfirmation == 0;
    values.ownConfirmation = !values.linked && record.ownConfirmation == 1;
    return values;
}

void StoreSheetValues(const ListSheetValues& values, CListRecord& record)
{
    record.main.name = values.name;
    record.main.description = values.description;
    record.main.address = Address(values.address);
    record.main.friendlyName = values.friendlyName;

    record.main.active = values.incoming ? 1 : 0;
    record.subscribeKeyword = values.subscribeKeyword;
    record.removeKeyword = values.removeKeyword;
    record.pop.otherMail = values.otherMail;
    record.main.adminAddress = Address(values.forwardAddress);

    record.pop.server = values.popServer;
    record.pop.port = values.popPort;
    record.pop.timeout = values.popTimeout;
    record.pop.user = values.popUser;
    record.pop.password = values.popPassword;
    storage::SetMailboxFlags(record.pop, values.mailboxKind);
    record.pop.alias = values.aliases;

    record.smtp.server = values.smtpServer;
    record.smtp.port = values.smtpPort;
    record.smtp.timeout = values.smtpTimeout;
    // After the mailbox account, so that the account just edited on the mailbox page is the one taken.
    record.smtp.user = values.sameAsMailbox ? record.pop.user : values.smtpUser;
    record.smtp.password = values.sameAsMailbox ? record.pop.password : values.smtpPassword;
    record.smtp.mode = values.smtpMode;
    record.smtp.charset = QStringLiteral("UTF-8");
    record.smtp.limitMessages = values.limitMessages;
    record.smtp.limitHours = values.limitHours;
    record.smtp.pauseSeconds = values.pauseSeconds;
    record.smtp.pauseAfter = values.pauseAfter;

    for (int responder = 0; responder < kResponderCount; ++responder)
        record.*kResponderFields[responder] = ValueOf(values.responders[responder]);
    record.doubleOptIn = values.doubleOptIn;
    record.ownConfirmation = values.defaultConfirmation ? 0 : 1;

    record.ext.fieldNames = values.fieldNames;
}

QString CleanFieldName(const QString& typed, int position)
{
    QString name = typed;
    name.removeIf([](QChar c) { return kRemovedFromFieldNames.contains(c); });
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    name = name.trimmed();
    return name.isEmpty() ? NewFieldName(position) : name;
}

QString NewFieldName(int position)
{
    return QStringLiteral("Field_%1").arg(position + 1);
}

} // namespace calvetta::gui
