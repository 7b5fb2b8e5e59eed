// tavosvcsetup: the one step of the first-run setup that needs root, started through pkexec. It installs
// or removes the service's system unit with its polkit rule, and does nothing else.
#include "gui/setup/service_installation.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    return calvetta::gui::setup::RunHelper(QCoreApplication::arguments().mid(1));
}
