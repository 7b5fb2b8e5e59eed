// The work of tavosvcsetup, the program that runs as root through pkexec for the main program. It
// installs, removes, starts and stops the service's system unit, and reads and writes no file of the
// account that asked: everything comes from its checked command line and from the unit file that it
// placed itself, and the main program records the installation in its own settings.
#pragma once

#include <QStringList>

namespace calvetta::gui::setup {

// Runs the command line as root for the account that PKEXEC_UID names: the exit code, with the reason
// on stderr. Without PKEXEC_UID nothing runs.
//   install auto|demand <account> <documents folder>: the system unit that runs the service as that
//     account (which must exist and is not root), with the polkit rule, and then starts the service as
//     a start does; the program must be one only root may change.
//   remove|start|stop <documents folder>: on the installed system unit, only when it was installed for
//     that documents folder. Where no service manager runs, a start runs the unit's program as the
//     unit's account, with only that account's PATH, HOME, USER and LOGNAME and the unit's variables,
//     and a stop signals only a process of that program and that account.
// The documents folder is the requester's own, named absolute and clean, without a trailing slash.
int RunHelper(const QStringList& arguments);

} // namespace calvetta::gui::setup
