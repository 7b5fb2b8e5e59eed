#include "gui/shell/service_link.h"

#include <array>
#include <vector>

namespace calvetta::gui {

namespace {

using State = ShownServiceState;

// What each refresh request refreshes, in order. The statistics tab refreshes only on its own controls.
struct RefreshRequest
{
    const QString& code;
    std::vector<View> views;
};

const std::array<RefreshRequest, 4>& RefreshRequests()
{
    static const std::array<RefreshRequest, 4> requests{{
        {storage::GuiCommand::MailingStarted, {View::Tasks}},
        {storage::GuiCommand::MailingEnded, {View::Tasks, View::Reports}},
        {storage::GuiCommand::RefreshLists, {View::Lists}},
        {storage::GuiCommand::RefreshAll,
         {View::Drafts, View::Lists, View::Tasks, View::Reports, View::Clients}},
    }};
    return requests;
}

// What a new state shows: its status row, status pane and log line.
struct StateTexts
{
    int state;
    Text row, pane, log;
};

constexpr StateTexts kStateTexts[] = {
    {State::Stopped, Text::RowStopped, Text::PaneStopped, Text::LogStopped},
    {State::Running, Text::RowRunning, Text::PaneRunning, Text::LogRunning},
    {State::StopPending, Text::RowStopPending, Text::PaneStopPending, Text::LogStopPending},
    {State::ClientMode, Text::RowClientMode, Text::PaneClientMode, Text::LogClientMode},
};

enum Row
{
    StateRow,
    VersionRow,
    ActivityRow,
    SubjectRow,
    ListRow,
    MessagesRow,
    DeliveredRow,
    OpenRow,
    ErrorsRow,
    RetryRow,
};

enum Pane
{
    StatePane,
    ActivityPane,
    DeliveredPane,
    OpenPane,
    ErrorsPane,
};

} // namespace

ServiceLink::ServiceLink(AppState& state, ServiceDisplay& display, ServiceStateReader readState)
    : m_state(state), m_display(display), m_readState(std::move(readState))
{}

void ServiceLink::Poll()
{
    if (!m_state.pollEnabled)
        return; // a pending refresh request stays in the file for a later poll
    TakeRefreshRequest();
    m_state.service.current = ReadState();
    ShowStateChange();
    m_display.ShowRow(VersionRow, m_state.commandFile().ReadVersion(m_state.Text(Text::Missing)));
    bool mailingStarted = false;
    const std::optional<Text> idleLine = ShowActivity(mailingStarted);
    ShowCurrentJob();
    ShowProgress();
    if (mailingStarted) {
        m_state.Log(m_state.Text(Text::LogMailingStarted));
        m_state.Log(Formatted(Text::LogMailingList, m_state.service.lastList));
        m_state.Log(Formatted(Text::LogMailingSubject, m_state.service.lastSubject));
    }
    ShowEventText();
    if (idleLine)
        m_state.Log(m_state.Text(*idleLine));
}

void ServiceLink::TakeRefreshRequest()
{
    const QString request = m_state.commandFile().TakeGuiCommand();
    for (const RefreshRequest& known : RefreshRequests()) {
        if (request != known.code) // case matters: "ua" is no request
            continue;
        m_state.ReOpenDatabase(); // a failure is logged, and the tabs show what they can read
        const AppState::PollPause pause(m_state);
        for (const View view : known.views)
            m_state.Refresh(view);
        return;
    }
}

int ServiceLink::ReadState()
{
    if (m_state.settings.clientMode)
        return State::ClientMode;
    if (const std::optional<int> state = m_readState())
        return *state;
    if (!m_state.service.refusalLogged) {
        m_state.Log(m_state.Text(Text::ServiceStateUnreadable), QStringLiteral("SCM"));
        m_state.service.refusalLogged = true;
    }
    return State::Stopped;
}

void ServiceLink::ShowStateChange()
{
    ShownServiceState& service = m_state.service;
    if (service.current == service.shown)
        return;
    service.shown = service.current;
    for (const StateTexts& texts : kStateTexts) {
        if (texts.state != service.current)
            continue;
        m_display.ShowRow(StateRow, m_state.Text(texts.row));
        m_display.ShowPane(StatePane, m_state.Text(texts.pane));
        m_state.Log(m_state.Text(texts.log), m_state.Text(Text::ServiceSource));
    }
    switch (service.current) {
    case State::Stopped:
        m_display.SetButton(ServiceButton::Stop, false, false);
        m_display.SetButton(ServiceButton::Start, true, true);
        m_display.SetButton(ServiceButton::Synchronize, false);
        m_state.Refresh(View::Tasks);
        m_state.Refresh(View::Reports);
        break;
    case State::Running:
        m_state.Refresh(View::Tasks);
        m_state.Refresh(View::Reports);
        m_display.SetButton(ServiceButton::Start, false, false);
        m_display.SetButton(ServiceButton::Stop, true, true);
        m_display.SetButton(ServiceButton::Synchronize, true);
        break;
    case State::ClientMode:
        m_display.SetButton(ServiceButton::Start, false, true);
        m_display.SetButton(ServiceButton::Stop, false, false);
        m_display.SetButton(ServiceButton::Synchronize, true);
        break;
    default:
        break;
    }
}

std::optional<Text> ServiceLink::ShowActivity(bool& mailingStarted)
{
    ShownServiceState& service = m_state.service;
    const QString status = m_state.commandFile().ReadSctStatus(m_state.Text(Text::Missing));
    const bool clientMode = service.current == State::ClientMode;
    // While the service is stopped or stopping its last status is kept, so the progress stays readable.
    if (status == service.lastStatus || (service.current != State::Running && !clientMode))
        return std::nullopt;
    service.lastStatus = status;
    if (status.contains(storage::ServiceStatus::SendingPrefix)) {
        m_display.ShowRow(ActivityRow, m_state.Text(Text::RowSending));
        m_display.ShowPane(ActivityPane, m_state.Text(Text::PaneSending));
        m_display.SetButton(ServiceButton::Synchronize, false);
        mailingStarted = true;
        return std::nullopt;
    }
    const bool synchronizing = status == storage::ServiceStatus::Synchronizing;
    m_display.ShowRow(ActivityRow, m_state.Text(synchronizing ? Text::RowSynchronizing
                                                : clientMode  ? Text::RowClientIdle
                                                              : Text::RowIdle));
    m_display.ShowPane(ActivityPane, m_state.Text(synchronizing ? Text::PaneSynchronizing
                                                  : clientMode  ? Text::PaneClientIdle
                                                                : Text::PaneIdle));
    for (const int pane : {DeliveredPane, OpenPane, ErrorsPane})
        m_display.ShowPane(pane, QString());
    m_display.SetButton(ServiceButton::Synchronize, !synchronizing);
    if (synchronizing) {
        m_state.Log(m_state.Text(Text::LogSynchronizing));
        return std::nullopt;
    }
    return clientMode ? Text::LogClientIdle : Text::LogIdle;
}

void ServiceLink::ShowCurrentJob()
{
    ShownServiceState& service = m_state.service;
    const storage::CurrentJob job = m_state.commandFile().ReadCurrentJob();
    if (job.list != service.lastList) {
        service.lastList = job.list;
        m_display.ShowRow(ListRow, job.list);
    }
    if (job.subject != service.lastSubject) {
        service.lastSubject = job.subject;
        m_display.ShowRow(SubjectRow, job.subject);
    }
}

void ServiceLink::ShowProgress()
{
    ShownServiceState& service = m_state.service;
    storage::ServiceProgress progress;
    if (service.lastStatus.contains(storage::ServiceStatus::SendingPrefix))
        progress = m_state.commandFile().ReadProgress();
    const int messages = progress.messages, delivered = progress.sent - progress.errors;
    if (messages != service.lastMessages) {
        service.lastMessages = messages;
        m_display.ShowRow(MessagesRow, QString::number(messages));
        if (messages != 0)
            m_state.Log(Formatted(Text::LogMailingSize, QString::number(messages)));
    }
    if (progress.sent == service.lastSent)
        return;
    service.lastSent = progress.sent;
    m_display.ShowRow(DeliveredRow, QString::number(delivered));
    m_display.ShowRow(OpenRow, QString::number(messages - delivered));
    m_display.ShowRow(ErrorsRow, QString::number(progress.errors));
    m_display.ShowRow(RetryRow, QString::number(progress.retry));
    if (messages == 0)
        return;
    m_display.ShowPane(DeliveredPane, Formatted(Text::PaneDelivered, QString::number(delivered)));
    m_display.ShowPane(OpenPane, Formatted(Text::PaneOpen, QString::number(messages - delivered)));
    m_display.ShowPane(ErrorsPane, Formatted(Text::PaneErrors, QString::number(progress.errors)));
}

void ServiceLink::ShowEventText()
{
    ShownServiceState& service = m_state.service;
    storage::CommandFile file = m_state.commandFile();
    const QString text = file.ReadLastError();
    if (service.lastEventText == QLatin1String("START"))
        file.WriteLastError(QStringLiteral(" ")); // what the service said before this program started
    else if (text != service.lastEventText && !text.isEmpty())
        m_state.Log(text);
    service.lastEventText = text;
}

QString ServiceLink::Formatted(Text text, const QString& value) const
{
    return m_state.texts.Format(text, {value});
}

bool RequestSynchronize(AppState& state)
{
    const bool written = state.commandFile().WriteServiceCommand(storage::ServiceCommand::Synchronize);
    state.service.lastEventText.clear();
    return written;
}

} // namespace calvetta::gui
