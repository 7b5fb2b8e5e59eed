// tavoeditor, the message editor that the main program starts beside itself, and that starts fresh
// copies of itself for a new message, an HTML file and the scheduling of a mailing.
#include "editor/window/editor_start.h"

#include <unistd.h>

#include <QApplication>

int main(int argc, char** argv)
{
    // The web engine's sandbox refuses to run as root; nothing of a message ever runs scripts in it.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavoeditor"));
    calvetta::widgets::MessageBoxDialogs dialogs;
    calvetta::widgets::ChooserFileDialogs files;
    return calvetta::editor::RunEditorProgram(QApplication::arguments(), dialogs, files);
}
