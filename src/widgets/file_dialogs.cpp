#include "widgets/file_dialogs.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace calvetta::widgets {

QString ChooserFileDialogs::OpenFile(QWidget* owner, const QString& caption, const QString& filter,
                                     const QString& folder)
{
    return QFileDialog::getOpenFileName(owner, caption, folder.isEmpty() ? QDir::homePath() : folder, filter);
}

QString ChooserFileDialogs::SaveFile(QWidget* owner, const QString& caption, const QString& filter,
                                     const QString& suggested, const QString& suffix)
{
    QFileDialog chooser(owner, caption, {}, filter);
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setDefaultSuffix(suffix);
    const QFileInfo start(suggested);
    chooser.setDirectory(start.isAbsolute() ? start.absolutePath() : QDir::homePath());
    chooser.selectFile(start.fileName());
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return {};
    return chooser.selectedFiles().constFirst();
}

std::optional<QColor> ChooserFileDialogs::ChooseColor(QWidget* owner, const QColor& initial)
{
    const QColor chosen = QColorDialog::getColor(initial, owner);
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

QString ChooserFileDialogs::ChooseFolder(QWidget* owner, const QString& caption)
{
    return QFileDialog::getExistingDirectory(owner, caption, QDir::homePath(), QFileDialog::ShowDirsOnly);
}

} // namespace calvetta::widgets
