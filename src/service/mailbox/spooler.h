// The sending phase of a list's synchronisation: the spool files are worked off, responses through the
// response templates and forwards by re-addressing the saved message. An entry leaves its spool only once
// it has been answered or refused for good, so a crash or a server that is down loses nothing.
#pragma once

#include <QString>

namespace calvetta::service {

struct ListWork;

// Works off every spool of the list in its fixed order. False when a stop request cut it short.
bool RunSpooler(ListWork& work);

} // namespace calvetta::service
