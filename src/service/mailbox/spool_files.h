// The lists' spool files in <data folder>/spool: what the rules for received messages leave to be sent in
// the sending phase of the same pass. Each is <LISTID>.<kind>.spool, one entry a line, UTF-16LE; an
// address that gets a response, or for the forward spool the file name of a saved message in the same
// folder.
#pragma once

#include <QString>

namespace calvetta::service {

enum class SpoolKind
{
    ConfirmationRequest, // dopt.sub: subscribed, awaiting the double opt-in confirmation
    Welcome,             // send.sub: a subscription became active
    Goodbye,             // send.rem: removed on request
    Error,               // error: the member table could not be changed
    Forward,             // forward: a saved message for the list's forward address
};

// <data folder>spool/<LISTID>.<kind>.spool
QString SpoolPath(const QString& dataFolder, const QString& listId, SpoolKind kind);

// Appends one entry. False when the file cannot be written or the entry is not one line.
bool AppendToSpool(const QString& dataFolder, const QString& listId, SpoolKind kind, const QString& entry);

} // namespace calvetta::service
