#include "widgets/dialogs.h"

#include <QMessageBox>

namespace calvetta::widgets {

Answer MessageBoxDialogs::AskYesNo(QWidget* owner, const QString& caption, const QString& text)
{
    const auto pressed = QMessageBox::question(owner, caption, text, QMessageBox::Yes | QMessageBox::No);
    return pressed == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

Answer MessageBoxDialogs::AskYesNoCancel(QWidget* owner, const QString& caption, const QString& text)
{
    const auto pressed =
        QMessageBox::question(owner, caption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (pressed == QMessageBox::Yes)
        return Answer::Yes;
    return pressed == QMessageBox::No ? Answer::No : Answer::Cancel;
}

void MessageBoxDialogs::Tell(QWidget* owner, Severity severity, const QString& caption, const QString& text)
{
    switch (severity) {
    case Severity::Information:
        QMessageBox::information(owner, caption, text);
        break;
    case Severity::Warning:
        QMessageBox::warning(owner, caption, text);
        break;
    case Severity::Error:
        QMessageBox::critical(owner, caption, text);
        break;
    }
}

} // namespace calvetta::widgets
