#include "editor/sending/test_message.h"

#include "editor/window/main_window.h"
#include "platform/profile.h"
#include "storage/list_chain.h"
#include "texts/editor_texts.h"
#include "widgets/static_header.h"

#include <system_error>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace calvetta::editor {

namespace {

const QString kSettingsSection = QStringLiteral("TAVO");
const QString kTestAddressKey = QStringLiteral("TESTEMAIL");

// The list of the message as the database holds it now; the chain read at start-up when the database
// cannot be read.
std::optional<storage::CListRecord> FindList(EditorContext& context, const QString& listId)
{
    try {
        const auto database = db::Connection::Open(context.connectString);
        storage::CListChain chain;
        if (chain.LoadAll(*database, context.localSettingsPath, storage::ListLoadOptions::Editor())) {
            if (const storage::CListRecord* list = chain.FindLast(listId))
                return *list;
            return std::nullopt;
        }
    } catch (const db::DatabaseError&) {
    }
    if (const storage::CListRecord* list = context.lists.FindLast(listId))
        return *list;
    return std::nullopt;
}

} // namespace

void RunTestMessage(EditorWorkspace& workspace, const QString& copyPath)
{
    EditorContext& context = workspace.context;
    TestSending setup;
    setup.localSettingsPath = context.localSettingsPath;
    setup.systemConnect = context.connectString;
    setup.message.Load(copyPath);
    const std::optional<storage::CListRecord> list = FindList(context, setup.message.m_strListId);
    QWidget* window = workspace.window;
    if (!list) {
        context.dialogs.ShowError(window, QStringLiteral("Error"),
                                  QStringLiteral("List not found, cannot send Message!"));
        return;
    }
    setup.list = *list;
    // The run reads the message and the list while the author could otherwise change them.
    if (window)
        window->setEnabled(false);
    TestMessageDialog dialog(context, std::move(setup), window);
    dialog.exec();
    if (window)
        window->setEnabled(true);
}

TestMessageDialog::TestMessageDialog(EditorContext& context, TestSending setup, QWidget* parent)
    : QDialog(parent), m_context(context), m_setup(std::move(setup))
{
    const storage::LanguageTexts& texts = context.texts;
    setObjectName(QStringLiteral("testMessageDialog"));
    setWindowTitle(texts[Text::TestCaption]);

    auto* header = new widgets::StaticHeader(texts[Text::TestHeader], this);
    header->setFont(context.fonts.header);
    auto* instruction = new QLabel(texts[Text::TestInstruction], this);
    instruction->setWordWrap(true);
    auto* label = new QLabel(texts[Text::TestAddressLabel], this);
    m_address = new QLineEdit(
        Profile(context.localSettingsPath).ReadString(kSettingsSection, kTestAddressKey).trimmed(), this);
    m_address->setObjectName(QStringLiteral("addressEdit"));
    label->setBuddy(m_address);
    m_fillFromFirst = new QCheckBox(texts[Text::TestFillFromFirst], this);
    m_fillFromFirst->setObjectName(QStringLiteral("fillFromFirstCheck"));
    m_fillFromFirst->setChecked(true);
    m_log = new QTreeWidget(this);
    m_log->setObjectName(QStringLiteral("logList"));
    m_log->setHeaderLabels({QStringLiteral("Log")});
    m_log->setRootIsDecorated(false);
    m_log->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Paths and server replies are read whole: a long line scrolls rather than being cut.
    m_log->setTextElideMode(Qt::ElideNone);
    m_log->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_log->header()->setStretchLastSection(false);
    m_log->setMinimumSize(fontMetrics().averageCharWidth() * 90, fontMetrics().height() * 14);

    auto* buttons = new QDialogButtonBox(this);
    m_send = buttons->addButton(texts[Text::TestSend], QDialogButtonBox::AcceptRole);
    m_send->setObjectName(QStringLiteral("sendButton"));
    m_send->setDefault(true);
    m_close = buttons->addButton(texts[Text::TestClose], QDialogButtonBox::RejectRole);
    m_close->setObjectName(QStringLiteral("closeButton"));
    auto* help = buttons->addButton(texts[Text::TestHelp], QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("helpButton"));
    help->setAutoDefault(false);
    connect(m_send, &QPushButton::clicked, this, &TestMessageDialog::Send);
    connect(m_close, &QPushButton::clicked, this, &TestMessageDialog::reject);
    connect(help, &QPushButton::clicked, this,
            [this] { m_context.OpenAddress(m_context.texts[Text::TestHelpAddress], this); });

    auto* addressLine = new QHBoxLayout;
    addressLine->addWidget(label);
    addressLine->addWidget(m_address, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(instruction);
    layout->addLayout(addressLine);
    layout->addWidget(m_fillFromFirst);
    layout->addWidget(m_log, 1);
    layout->addWidget(buttons);
    for (QWidget* control : std::initializer_list<QWidget*>{instruction, label, m_address, m_fillFromFirst,
                                                            m_log, m_send, m_close, help})
        control->setFont(context.fonts.dialog);
}

TestMessageDialog::~TestMessageDialog()
{
    // The run holds no pointer into the dialog, but the dialog's loop must not outlive it unnoticed.
    if (m_worker.joinable())
        m_worker.join();
}

void TestMessageDialog::Send()
{
    const QString to = m_address->text().trimmed();
    m_address->setText(to);
    if (!AcceptableTestAddress(to)) {
        m_context.dialogs.ShowInfo(this, m_context.texts[Text::TestCaption],
                                   m_context.texts[Text::TestAddressRefused]);
        m_address->setFocus();
        m_address->selectAll();
        return;
    }
    Profile(m_context.localSettingsPath).Write(kSettingsSection, kTestAddressKey, to);
    m_log->clear();
    m_send->setEnabled(false);
    m_close->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool fill = m_fillFromFirst->isChecked();
    // The lines travel to the dialog's thread in order; the run itself touches no widget.
    try {
        m_worker = std::thread([this, to, fill] {
            RunTestSending(m_setup, to, fill, m_context.texts, [this](const QString& line) {
                QMetaObject::invokeMethod(
                    this, [this, line] { AddLogLine(line); }, Qt::QueuedConnection);
            });
            QMetaObject::invokeMethod(this, &TestMessageDialog::EndRun, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        // No thread, no run: the dialog is as before, and the author may try again.
        EnableAfterRun();
        m_context.dialogs.ShowError(this, QStringLiteral("Send Test Message"),
                                    QStringLiteral("Process could not be started!"));
    }
}

void TestMessageDialog::AddLogLine(const QString& line)
{
    auto* item = new QTreeWidgetItem(m_log, {line});
    m_log->scrollToItem(item);
}

void TestMessageDialog::EndRun()
{
    m_worker.join();
    EnableAfterRun();
    Q_EMIT runEnded();
}

void TestMessageDialog::EnableAfterRun()
{
    QApplication::restoreOverrideCursor();
    m_send->setEnabled(true);
    m_close->setEnabled(true);
}

bool TestMessageDialog::RefuseClosing()
{
    if (!sending())
        return false;
    m_context.dialogs.ShowInfo(this, m_context.texts[Text::TestCaption],
                               m_context.texts[Text::TestStillSending]);
    return true;
}

void TestMessageDialog::reject()
{
    if (!RefuseClosing())
        QDialog::reject();
}

void TestMessageDialog::closeEvent(QCloseEvent* event)
{
    if (RefuseClosing())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

} // namespace calvetta::editor
