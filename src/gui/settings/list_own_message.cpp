#include "gui/settings/list_own_message.h"

#include <QFile>

namespace calvetta::gui {

namespace {

// In the order of ListMessage.
const char* const kMessageNames[] = {"subscribe.msg9", "remove.msg9", "error.msg9", "subscribedopt.msg9"};

QString NameOf(ListMessage message)
{
    return QLatin1String(kMessageNames[static_cast<int>(message)]);
}

} // namespace

QString DefaultMessagePath(const QString& dataFolder, ListMessage message)
{
    return dataFolder + QStringLiteral("default/") + NameOf(message);
}

QString OwnMessagePath(const QString& dataFolder, const QString& listId, ListMessage message)
{
    return dataFolder + QStringLiteral("response/") + listId + QLatin1Char('.') + NameOf(message);
}

QString ProvideOwnMessage(const QString& dataFolder, const QString& listId, ListMessage message)
{
    const QString own = OwnMessagePath(dataFolder, listId, message);
    // QFile::copy never replaces a file, so a message the administrator has written stays as it is.
    if (!QFile::exists(own) && QFile::copy(DefaultMessagePath(dataFolder, message), own))
        QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner);
    return own;
}

} // namespace calvetta::gui
