#include "gui/tabs/list_details.h"

#include "platform/database/connect_string.h"
#include "texts/tavo_texts.h"

#include <QDateTime>
#include <QLocale>

namespace calvetta::gui {

namespace {

bool IsLinked(const storage::CListRecord& list)
{
    return list.ext.kind == 1;
}

QString MemberData(const storage::CListRecord& list, const storage::LanguageTexts& texts)
{
    // The address counts as a field beside the custom ones.
    const QString fields = QString::number(list.ext.fieldCount + 1);
    if (!IsLinked(list))
        return texts.Format(Text::OwnMemberTable, {fields});
    // The outside database's password is never shown.
    return texts.Format(Text::LinkedMemberTable, {fields, db::MaskPassword(list.ext.connectString)});
}

QString OtherMail(const storage::CListRecord& list, const storage::LanguageTexts& texts)
{
    // An IMAP mailbox keeps every message, whatever the list's choice, and even while it is inactive.
    if (list.pop.imap)
        return texts[Text::ImapMailbox];
    if (!list.main.active)
        return texts[Text::ListInactive];
    switch (static_cast<storage::OtherMail>(list.pop.otherMail)) {
    case storage::OtherMail::ForwardThenDelete:
        return texts.Format(Text::ForwardOtherMail, {list.main.adminAddress});
    case storage::OtherMail::Delete:
        return texts[Text::DeleteOtherMail];
    case storage::OtherMail::Leave:
        return texts[Text::LeaveOtherMail];
    }
    return texts[Text::Missing];
}

QString Subscription(const storage::CListRecord& list, const storage::LanguageTexts& texts)
{
    if (!list.main.active)
        return texts[Text::NoKeyword];
    const QString add = list.subscribeKeyword.isEmpty() ? texts[Text::NoKeyword] : list.subscribeKeyword;
    const QString remove = list.removeKeyword.isEmpty() ? texts[Text::NoKeyword] : list.removeKeyword;
    return QStringLiteral("%1 <%2 & %3>")
        .arg(list.doubleOptIn == 0 ? QStringLiteral("Single") : QStringLiteral("Double"), add, remove);
}

} // namespace

ListIcon IconOf(const storage::CListRecord& list)
{
    if (list.main.active)
        return IsLinked(list) ? ListIcon::Linked : ListIcon::Regular;
    return IsLinked(list) ? ListIcon::LinkedInactive : ListIcon::RegularInactive;
}

QString IconName(ListIcon icon)
{
    switch (icon) {
    case ListIcon::Regular:
        return QStringLiteral("mail-message");
    case ListIcon::Linked:
        return QStringLiteral("network-server-database");
    case ListIcon::RegularInactive:
        return QStringLiteral("mail-mark-junk");
    case ListIcon::LinkedInactive:
        return QStringLiteral("dialog-cancel");
    }
    return {};
}

QStringList ListColumns(const storage::CListRecord& list)
{
    return {list.main.name, list.main.description, list.main.address, QString::number(list.recipients)};
}

QStringList ListDetailRows(const storage::CListRecord& list, const storage::LanguageTexts& texts)
{
    const QString created = QLocale::c().toString(QDateTime::fromSecsSinceEpoch(list.main.created),
                                                  QStringLiteral("dd MMM yyyy HH:mm"));
    const QString mailbox = list.pop.server.isEmpty()
                                ? texts[Text::NoMailbox]
                                : QStringLiteral("%1 <%2>").arg(list.pop.server, list.pop.user);
    return {
        list.main.name,
        QStringLiteral("\"%1\" <%2>").arg(list.main.friendlyName, list.main.address),
        list.main.description,
        created,
        MemberData(list, texts),
        QString::number(list.recipients),
        QStringLiteral("%1 <%2>").arg(list.smtp.server, list.smtp.user),
        mailbox,
        OtherMail(list, texts),
        Subscription(list, texts),
    };
}

} // namespace calvetta::gui
