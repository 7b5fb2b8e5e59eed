// The test message: the open message, saved as a copy, sent once to an address of the author's own, the
// way the list's mailings go out, personalised with the first member's values when asked.
#pragma once

#include "editor/sending/test_sending.h"
#include "editor/window/editor_workspace.h"

#include <thread>

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace calvetta::editor {

// Shows the test dialog for the message copy at `copyPath` while the main window is disabled, and
// returns when it closes; the sending runs on a worker thread, and the dialog cannot be closed while it
// runs.
void RunTestMessage(EditorWorkspace& workspace, const QString& copyPath);

// The dialog on a loaded message and its list. Send checks the address, stores it as TESTEMAIL and
// starts the run on a thread of its own; its log lines arrive here in order.
class TestMessageDialog : public QDialog
{
    Q_OBJECT
public:
    TestMessageDialog(EditorContext& context, TestSending setup, QWidget* parent = nullptr);
    ~TestMessageDialog() override;

    bool sending() const { return m_worker.joinable(); }

    // Closing is refused, with a word to the user, while a run goes on.
    void reject() override;

Q_SIGNALS:
    void runEnded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Send();
    void AddLogLine(const QString& line);
    void EndRun();
    void EnableAfterRun();
    bool RefuseClosing();

    EditorContext& m_context;
    const TestSending m_setup;
    std::thread m_worker;

    QLineEdit* m_address = nullptr;
    QCheckBox* m_fillFromFirst = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_close = nullptr;
    QTreeWidget* m_log = nullptr;
};

} // namespace calvetta::editor
