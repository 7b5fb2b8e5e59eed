// Tabs 1 and 3: the message as one member of the chosen list would receive it, the text part or the
// HTML part, with its To and Subject lines and buttons that step through the list's members in address
// order. Links clicked in the preview are not followed: their target is shown instead.
#pragma once

#include "editor/window/editor_workspace.h"
#include "storage/list_record.h"

#include <functional>

#include <QTemporaryDir>
#include <QWidget>

class QLabel;
class QLineEdit;
class QWebEngineView;

namespace calvetta::editor {

class PreviewPanel : public QWidget
{
    Q_OBJECT
public:
    enum class Mode
    {
        Text,
        Html,
    };

    PreviewPanel(EditorWorkspace& workspace, QWidget* parent = nullptr);
    ~PreviewPanel() override;

    // Entering tab 1 or 3: shows the first member in that mode.
    void Enter(Mode mode);
    // Another list was chosen while a preview shows: shows the message unfilled at position 0, from
    // where the next button steps to the list's first member.
    void ListChanged();
    // Rebuilds the preview for the member it shows (after a message was opened).
    void Update();

    // The member shown, counted from 1 in address order; 0 shows none.
    int record() const { return m_record; }
    QWebEngineView* view() const { return m_view; }

    // Where the preview takes the chosen list and the message's current text or HTML from: the form and
    // the text and source pages, unless a test puts something of its own here.
    std::function<const storage::CListRecord*()> chosenList;
    std::function<QString(Mode)> body;

Q_SIGNALS:
    // A preview has been built and the view has finished loading it.
    void shown();

private:
    struct Shown;
    Shown Personalise(const storage::CListRecord& list, QString text, Mode mode);
    void Step(int by);
    void Show(const QString& html);
    void LinkClicked(const QUrl& url);

    EditorWorkspace& m_workspace;
    Mode m_mode = Mode::Html;
    int m_record = 0;
    QTemporaryDir m_scratch; // the page is loaded from a file: large pages fail inline

    QLineEdit* m_to = nullptr;
    QLineEdit* m_subject = nullptr;
    QLabel* m_counter = nullptr;
    QWebEngineView* m_view = nullptr;
};

} // namespace calvetta::editor
