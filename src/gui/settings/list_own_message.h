// A list's own response messages: the copies of the shared default messages that the list's responders
// and double opt-in send instead, once the administrator chooses to write them.
#pragma once

#include <QString>

namespace calvetta::gui {

enum class ListMessage
{
    Subscribe,
    Remove,
    Error,
    Confirmation, // the double opt-in request
};

// "default/<name>" and "response/<LISTID>.<name>" in the data folder (which ends with "/").
QString DefaultMessagePath(const QString& dataFolder, ListMessage message);
QString OwnMessagePath(const QString& dataFolder, const QString& listId, ListMessage message);

// Makes sure the list has its own message: an existing one is kept as it is, otherwise the default
// message is copied. Without a default message there is nothing to copy and no file is made. Answers
// the own message's path either way.
QString ProvideOwnMessage(const QString& dataFolder, const QString& listId, ListMessage message);

} // namespace calvetta::gui
