// tavo, the administrator's main program: the real tabs and the real first-run setup handed to the start.
#include "gui/setup/core_setup.h"
#include "gui/shell/startup.h"
#include "gui/tabs/tabs.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavo"));
    calvetta::widgets::MessageBoxDialogs dialogs;
    return calvetta::gui::RunMainProgram({&calvetta::gui::MakeTabs, &calvetta::gui::RunCoreSetup, {}},
                                         dialogs);
}
