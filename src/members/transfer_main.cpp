// ferrant, the import and export of a list's members.
#include "members/member_programs.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ferrant"));
    calvetta::widgets::MessageBoxDialogs dialogs;
    calvetta::widgets::ChooserFileDialogs files;
    return calvetta::members::RunTransferProgram(QApplication::arguments().mid(1), dialogs, files);
}
