// tavosvcsetup: the steps that need root, started through pkexec. It installs or removes the service's
// system unit with its polkit rule for the first-run setup, and starts or stops a service that the main
// program's account may not control, and does nothing else.
#include "gui/setup/root_helper.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    return calvetta::gui::setup::RunHelper(QCoreApplication::arguments().mid(1));
}
