// The sending phase of a list's synchronisation: the spool files are worked off, responses through the
// response templates and forwards by re-addressing the saved message. An entry leaves its spool only once
// it has been answered or refused for good, so a crash or a server that is down loses nothing.
#pragma once

#include <QString>

namespace calvetta::service {

struct ListWork;

// Works off every spool of the list in its fixed order. False when a stop request cut it short.
bool RunSpooler(ListWork& work);

// Answers one address entry from the template (e.g. "subscribe.msg9"). True when it went out, when the
// list's switch says that none is sent, and for an empty address.
bool SendSpooledResponse(ListWork& work, const QString& templateName, const QString& address);

// Forwards the saved message spool/<fileName> to the list's forward address. Empty when it went out,
// else the error text.
QString ForwardSpooledMessage(ListWork& work, const QString& fileName);

} // namespace calvetta::service
