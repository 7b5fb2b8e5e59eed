// Placeholder that lets the program link until this piece is built.
#include "editor/window/main_window.h"

namespace calvetta::editor {

MainWindow::MainWindow(EditorWorkspace&, QWidget* parent) : QMainWindow(parent)
{}
bool MainWindow::LoadMessage()
{
    return false;
}
void MainWindow::PrepareSave()
{}
bool MainWindow::CanSave()
{
    return false;
}

} // namespace calvetta::editor
