// The message boxes of the desktop programs. Every command asks and tells through this one interface, so
// that a test can answer in place of the user and read what a user would have been shown.
#pragma once

#include <QString>

class QWidget;

namespace calvetta::widgets {

enum class Answer
{
    Yes,
    No,
    Ok,
    Cancel,
};

enum class Severity
{
    Information,
    Warning,
    Error,
};

class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // Yes and No, the question icon; No when the box is closed.
    virtual Answer AskYesNo(QWidget* owner, const QString& caption, const QString& text) = 0;
    // Yes, No and Cancel, the question icon; Cancel when the box is closed.
    virtual Answer AskYesNoCancel(QWidget* owner, const QString& caption, const QString& text) = 0;
    // One OK button.
    virtual void Tell(QWidget* owner, Severity severity, const QString& caption, const QString& text) = 0;

    void ShowInfo(QWidget* owner, const QString& caption, const QString& text)
    {
        Tell(owner, Severity::Information, caption, text);
    }
    void ShowWarning(QWidget* owner, const QString& caption, const QString& text)
    {
        Tell(owner, Severity::Warning, caption, text);
    }
    void ShowError(QWidget* owner, const QString& caption, const QString& text)
    {
        Tell(owner, Severity::Error, caption, text);
    }
};

// The real boxes: modal, owned by `owner` (none for start-up errors), with the window's icons.
class MessageBoxDialogs final : public Dialogs
{
public:
    Answer AskYesNo(QWidget* owner, const QString& caption, const QString& text) override;
    Answer AskYesNoCancel(QWidget* owner, const QString& caption, const QString& text) override;
    void Tell(QWidget* owner, Severity severity, const QString& caption, const QString& text) override;
};

} // namespace calvetta::widgets
