#include "gui/shell/window_commands.h"

#include "gui/shell/about_dialog.h"
#include "gui/shell/commands.h"
#include "texts/tavo_texts.h"

#include <QDir>
#include <QFile>
#include <QLocale>

namespace calvetta::gui {

namespace {

// The commands that only open an address of a language text with the desktop's handler.
struct AddressCommand
{
    Command command;
    Text address;
};

constexpr AddressCommand kAddressCommands[] = {
    {Command::HelpAndSupport, Text::HelpAndSupportAddress},
    {Command::UserManual, Text::UserManualAddress},
    {Command::TrackingHowTo, Text::TrackingHowToAddress},
    {Command::ClickTrackingHelp, Text::ClickTrackingAddress},
    {Command::OpenTrackingHelp, Text::OpenTrackingAddress},
    {Command::AnalyticsHelp, Text::AnalyticsHelpAddress},
};

const QString kLogsFolder = QStringLiteral("logs/");
const QString kSpoolFolder = QStringLiteral("spool/");

} // namespace

QString ServiceDayLogPath(const QString& dataFolder, const QDate& day)
{
    return dataFolder + kLogsFolder + QLocale::c().toString(day, QStringLiteral("dd-MMM-yyyy")) +
           QStringLiteral(".txt");
}

int ClearSpoolFolder(const QString& dataFolder)
{
    // The names are collected first, as the service may add files while they are deleted.
    const QDir spool(dataFolder + kSpoolFolder);
    const QStringList files = spool.entryList(QDir::Files | QDir::Hidden | QDir::System);
    int failed = 0;
    for (const QString& name : files)
        if (!QFile::remove(spool.filePath(name)))
            ++failed;
    return failed;
}

WindowCommands::WindowCommands(AppState& state, std::function<void()> closeWindow) : m_state(state)
{
    Commands& commands = *state.commands;
    commands.Handle(Command::OpenServiceLogfile, [this] { OpenServiceLog(); });
    commands.Handle(Command::ExploreServiceLogfiles, [this] { ExploreServiceLogs(); });
    commands.Handle(Command::ClearSpoolFiles, [this] { ClearSpoolFiles(); });
    commands.Handle(Command::ExploreDataDirectory, [this] { m_state.OpenWithDesktop(m_state.dataFolder()); });
    commands.Handle(Command::NewMemberList, [this] { StartNewListWizard(); });
    commands.Handle(Command::About, [this] { ShowAbout(); });
    commands.Handle(Command::Exit, std::move(closeWindow));
    for (const AddressCommand& entry : kAddressCommands) {
        const Text address = entry.address;
        commands.Handle(entry.command, [this, address] { m_state.OpenWithDesktop(m_state.Text(address)); });
    }
}

void WindowCommands::OpenServiceLog()
{
    m_state.OpenWithDesktop(ServiceDayLogPath(m_state.dataFolder(), QDate::currentDate()));
}

void WindowCommands::ExploreServiceLogs()
{
    m_state.RunTextCommand(m_state.Text(Text::ExploreLogsCommand),
                           {m_state.programFolder(), m_state.dataFolder() + kLogsFolder});
}

void WindowCommands::ClearSpoolFiles()
{
    const AppState::PollPause pause(m_state);
    if (m_state.AskYesNo(m_state.Text(Text::ClearSpoolCaption), m_state.Text(Text::ClearSpoolQuestion)) !=
        widgets::Answer::Yes)
        return;
    if (const int failed = ClearSpoolFolder(m_state.dataFolder()); failed > 0)
        m_state.Log(m_state.texts.Format(Text::SpoolNotCleared, {QString::number(failed)}));
    else
        m_state.Log(m_state.Text(Text::SpoolCleared));
}

void WindowCommands::ShowAbout()
{
    const AppState::PollPause pause(m_state);
    AboutDialog about(m_state, m_state.mainWindow);
    about.exec();
}

void WindowCommands::StartNewListWizard()
{
    m_state.RunOwnProgram(QStringLiteral("tavowiz"), {});
}

} // namespace calvetta::gui
