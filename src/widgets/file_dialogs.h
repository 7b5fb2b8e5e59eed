// The file, folder and colour choosers of the desktop programs. Commands ask through this one interface,
// so that a test can choose in place of the user and read what was asked.
#pragma once

#include <optional>

#include <QColor>
#include <QString>

class QWidget;

namespace calvetta::widgets {

// A filter is written as the toolkit has it: "Webpages (*.htm *.html);;All Files (*)".
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;

    // An existing file; empty when the user cancels. `folder` is where the chooser opens (empty: the
    // user's home folder).
    virtual QString OpenFile(QWidget* owner, const QString& caption, const QString& filter,
                             const QString& folder) = 0;
    // The file to write, after the overwrite question; empty when the user cancels. `suggested` is a
    // file name or a full path; `suffix` is added when the user types a name without one.
    virtual QString SaveFile(QWidget* owner, const QString& caption, const QString& filter,
                             const QString& suggested, const QString& suffix) = 0;
    // Nothing when the user cancels.
    virtual std::optional<QColor> ChooseColor(QWidget* owner, const QColor& initial) = 0;
    // An existing folder of the file system, its full path; empty when the user cancels.
    virtual QString ChooseFolder(QWidget* owner, const QString& caption) = 0;
};

// The desktop's own choosers.
class ChooserFileDialogs final : public FileDialogs
{
public:
    QString OpenFile(QWidget* owner, const QString& caption, const QString& filter,
                     const QString& folder) override;
    QString SaveFile(QWidget* owner, const QString& caption, const QString& filter, const QString& suggested,
                     const QString& suffix) override;
    std::optional<QColor> ChooseColor(QWidget* owner, const QColor& initial) override;
    QString ChooseFolder(QWidget* owner, const QString& caption) override;
};

} // namespace calvetta::widgets
