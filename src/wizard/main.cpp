// tavowiz, the new-list wizard that the main program starts: its whole run is the start-up's.
#include "wizard/pages/wizard_start.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavowiz"));
    calvetta::widgets::MessageBoxDialogs dialogs;
    return calvetta::wizard::RunWizardProgram(QApplication::arguments(), dialogs);
}
