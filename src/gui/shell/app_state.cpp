#include "gui/shell/app_state.h"

#include "gui/update/update_info.h"
#include "gui/webform/webform_state.h"
#include "platform/database/connect_string.h"
#include "platform/process.h"
#include "storage/language_file_rules.h"
#include "texts/tavo_texts.h"
#include "widgets/desktop_open.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTime>

namespace calvetta::gui {

AppState::AppState(storage::ProgramSettings settings, storage::LanguageTexts& texts,
                   widgets::Dialogs& dialogs)
    : settings(std::move(settings)), texts(texts), dialogs(dialogs),
      files(std::make_unique<widgets::ChooserFileDialogs>()), webform(std::make_unique<WebformState>()),
      update(std::make_unique<UpdateInfo>())
{}

AppState::~AppState() = default;

bool AppState::OpenDatabase()
{
    if (m_database)
        return true;
    QString reason;
    try {
        m_database = db::Connection::Open(settings.databaseLink);
    } catch (const db::DatabaseError& error) {
        reason = error.message();
    }
    if (m_database)
        return true;
    QString text = QStringLiteral("Could not open ODBC: %1").arg(db::MaskPassword(settings.databaseLink));
    if (!reason.isEmpty())
        text += QStringLiteral("\n") + reason;
    dialogs.ShowError(nullptr, QStringLiteral("Open Database failed"), text);
    return false;
}

bool AppState::ReOpenDatabase()
{
    CloseDatabase();
    try {
        m_database = db::Connection::Open(settings.databaseLink);
    } catch (const db::DatabaseError&) {
    }
    if (m_database)
        return true;
    Log(QStringLiteral("GL::ReOpenDatabase::OpenEx failed"), QStringLiteral("DBError"));
    return false;
}

void AppState::CloseDatabase()
{
    m_database.reset();
}

bool AppState::Configured() const
{
    return !settings.databaseLink.isEmpty() && !settings.dataFolder.isEmpty() && m_database != nullptr;
}

void AppState::Log(const QString& text, const QString& source)
{
    const QTime now = QTime::currentTime();
    m_logLines << QStringLiteral("%1:%2 <%3> %4")
                      .arg(now.hour(), 2, 10, QLatin1Char('0'))
                      .arg(now.minute(), 2, 10, QLatin1Char('0'))
                      .arg(source.isEmpty() ? kProductName : source, text);
    while (m_logLines.size() > kLogLines)
        m_logLines.removeFirst();
    if (m_logSink)
        m_logSink(m_logLines);
}

void AppState::SetLogSink(std::function<void(const QStringList&)> sink)
{
    m_logSink = std::move(sink);
    if (m_logSink)
        m_logSink(m_logLines);
}

bool AppState::RunProgram(const QString& program, const QStringList& arguments)
{
    // A program that is not there is told before the start: a detached start does not always learn that
    // its program failed to run.
    const QFileInfo file(QFileInfo(program).isAbsolute() ? program : QStandardPaths::findExecutable(program));
    QString reason;
    if (!file.exists())
        reason = texts[Text::ProgramNotFound];
    else if (!file.isExecutable() || file.isDir())
        reason = texts[Text::NotAProgram];
    else {
        QProcess process;
        process.setProgram(file.filePath());
        process.setArguments(arguments);
        process.setWorkingDirectory(settings.programFolder);
        // Idle priority, as the other programs always ran beside the main one.
        process.setChildProcessModifier([] { (void)::nice(19); });
        if (process.startDetached())
            return true;
        reason = process.errorString();
    }
    dialogs.ShowError(mainWindow, texts[Text::CannotStartCaption],
                      texts.Format(Text::CannotStartProgram, {program, reason}));
    return false;
}

bool AppState::RunOwnProgram(const QString& name, const QStringList& arguments)
{
    return RunProgram(settings.programFolder + name, arguments);
}

bool AppState::RunTextCommand(const QString& pattern, const QStringList& values)
{
    QStringList words = QProcess::splitCommand(pattern);
    if (words.isEmpty())
        return false;
    // Each word takes as many values as it has placeholders, so "%.0s" can pass over a value that a
    // program on this desktop has no use for.
    qsizetype next = 0;
    for (QString& word : words) {
        const qsizetype wanted = storage::language_file::Placeholders(word).size();
        word = storage::FormatText(word, values.mid(next, wanted));
        next += wanted;
    }
    const QString program = words.takeFirst();
    return RunProgram(program, words);
}

bool AppState::OpenWithDesktop(const QString& target)
{
    if (widgets::OpenWithDesktop(target, settings.programFolder))
        return true;
    dialogs.ShowError(mainWindow, texts[Text::CannotOpenCaption],
                      texts.Format(Text::CannotOpenTarget, {target}));
    return false;
}

void AppState::SetRefresher(View view, std::function<void()> refresh)
{
    m_refreshers[view] = std::move(refresh);
}

void AppState::Refresh(View view)
{
    if (const auto found = m_refreshers.find(view); found != m_refreshers.end() && found->second)
        found->second();
}

void AppState::SetTabSelector(std::function<void(View)> select)
{
    m_selectTab = std::move(select);
}

void AppState::SelectTab(View view)
{
    if (m_selectTab)
        m_selectTab(view);
}

void AppState::SetListSelection(std::function<QString()> selectedListId)
{
    m_selectedListId = std::move(selectedListId);
}

QString AppState::SelectedListId() const
{
    return m_selectedListId ? m_selectedListId() : QString();
}

void AppState::AddListsListener(std::function<void()> listener)
{
    m_listsListeners.push_back(std::move(listener));
}

void AppState::ListsReloaded()
{
    for (const auto& listener : m_listsListeners)
        listener();
}

widgets::Answer AppState::AskYesNo(const QString& caption, const QString& text)
{
    return dialogs.AskYesNo(mainWindow, caption, text);
}

void AppState::ShowInfo(const QString& caption, const QString& text)
{
    dialogs.ShowInfo(mainWindow, caption, text);
}

void AppState::ShowError(const QString& caption, const QString& text)
{
    dialogs.ShowError(mainWindow, caption, text);
}

} // namespace calvetta::gui
