// quilbo and quilboext, the member viewer of a regular and of a linked list: one program built twice.
#include "members/member_programs.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    calvetta::widgets::MessageBoxDialogs dialogs;
    return calvetta::members::RunViewerProgram(QApplication::arguments().mid(1), dialogs);
}
