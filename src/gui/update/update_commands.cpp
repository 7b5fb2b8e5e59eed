#include "gui/update/update_commands.h"

#include "gui/shell/app_state.h"
#include "gui/shell/commands.h"
#include "gui/shell/main_window.h"
#include "gui/shell/service_commands.h"
#include "gui/update/update_info.h"
#include "gui/update/update_manager.h"
#include "platform/profile.h"
#include "texts/tavo_texts.h"
#include "widgets/window_placement.h"

#include <QApplication>
#include <QScopeGuard>
#include <QUrl>

namespace calvetta::gui {

namespace {

const QString kNeverClosed = QStringLiteral("UNK");
// The top edge is read as far as a placement value goes; a longer one is damaged, not a marker.
constexpr int kPlacementValueChars = 260;
const QString kScheme = QStringLiteral("https://");
const QString kDownloadFolder = QStringLiteral("/download/");

// The download page on the update host; the question is asked only when that host named a newer
// version. The language text gives the part after the scheme, and a text that would lead anywhere but
// to that host is not followed.
QString DownloadPage(const AppState& state)
{
    const QString host = state.settings.updateHost;
    const QUrl page(kScheme + state.texts.Format(Text::DownloadPageAddress, {host}));
    const QUrl onHost(kScheme + host);
    if (page.isValid() && page.host() == onHost.host() && page.port() == onHost.port() &&
        page.userInfo().isEmpty())
        return page.toString();
    return onHost.toString() + kDownloadFolder;
}

} // namespace

bool IsFirstStart(const QString& localSettingsPath)
{
    const QString top = Profile(localSettingsPath)
                            .ReadString(widgets::kMainWindowSection, widgets::kPlacementTopKey, kNeverClosed,
                                        kPlacementValueChars);
    return top.isEmpty() || top == kNeverClosed;
}

void RunStartRequests(AppState& state)
{
    const QString& host = state.settings.updateHost;
    if (host.isEmpty())
        return;
    state.update->Fetch(host, kProductTag);
    if (IsFirstStart(state.settings.localSettingsPath))
        UpdateInfo::SendInstallNotice(host, kProductTag);
}

UpdateCommands::UpdateCommands(AppState& state) : m_state(state)
{
    hooks.openPage = [&state](const QString& address) { state.OpenWithDesktop(address); };
    // The main window builds its service commands after this; they are looked up when needed.
    hooks.stopService = [&state](QWidget* owner) {
        if (auto* window = qobject_cast<MainWindow*>(state.mainWindow))
            window->serviceCommands().StopService(owner);
    };
    hooks.endProgram = [](int exitCode) { QCoreApplication::exit(exitCode); };
    state.commands->Handle(Command::UpdateManager, [this] { OpenManager(); });
}

PromptOutcome UpdateCommands::PromptNewVersion(QWidget* owner)
{
    // Unknown numbers read as -1, never newer.
    if (m_state.update->NewestVersion() <= kOwnVersionNumber)
        return PromptOutcome::NothingToAsk;
    if (m_state.dialogs.AskYesNo(owner, m_state.Text(Text::NewVersionCaption),
                                 m_state.Text(Text::NewVersionQuestion)) != widgets::Answer::Yes)
        return PromptOutcome::Declined;
    hooks.openPage(DownloadPage(m_state));
    hooks.stopService(owner);
    hooks.endProgram(0);
    return PromptOutcome::Ending;
}

void UpdateCommands::CheckUpdate(QWidget* owner)
{
    {
        // The request holds the window for a few seconds at most; the cursor says why.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        m_state.update->Fetch(m_state.settings.updateHost, kProductTag);
    }
    if (PromptNewVersion(owner) == PromptOutcome::NothingToAsk)
        m_state.dialogs.ShowInfo(owner, m_state.Text(Text::NoNewVersionCaption),
                                 m_state.Text(Text::NoNewVersion));
}

void UpdateCommands::OpenManager()
{
    const AppState::PollPause pause(m_state);
    UpdateManager manager(
        m_state, [this](QWidget* owner) { CheckUpdate(owner); }, m_state.mainWindow);
    manager.exec();
}

} // namespace calvetta::gui
