#include "gui/tabs/tasks_tab.h"

#include "gui/tabs/task_changes.h"
#include "gui/tabs/task_texts.h"
#include "texts/tavo_texts.h"

namespace calvetta::gui {

namespace {

using storage::TaskStatus;

// Column 0 takes the width of T3 and column 1 that of T1, as the settings have always paired them.
const std::vector<ListColumn> kColumns = {
    {Text::TasksDueColumn, 9},     {Text::TasksSubjectColumn, 7},     {Text::TasksListColumn, 8},
    {Text::TasksStatusColumn, 10}, {Text::TasksRecipientsColumn, 11},
};

const std::vector<Text> kServiceRows = {
    Text::ServiceStateRow,  Text::ServiceVersionRow,  Text::ServiceActivityRow,  Text::ServiceSubjectRow,
    Text::ServiceListRow,   Text::ServiceMessagesRow, Text::ServiceDeliveredRow, Text::ServiceOpenRow,
    Text::ServiceErrorsRow, Text::ServiceRetryRow,
};

QIcon StatusIcon(std::int32_t status)
{
    switch (static_cast<TaskStatus>(status)) {
    case TaskStatus::Sending:
        return QIcon::fromTheme(QStringLiteral("mail-send"));
    case TaskStatus::Paused:
        return QIcon::fromTheme(QStringLiteral("media-playback-pause"));
    default:
        return QIcon::fromTheme(QStringLiteral("mail-queued"));
    }
}

} // namespace

TasksTab::TasksTab(AppState& state, QWidget* parent) : TabPage(state, View::Tasks, parent)
{
    setObjectName(QStringLiteral("tasksTab"));
    auto* list = new RowList(state, kColumns, this);
    list->setObjectName(QStringLiteral("tasksList"));
    SetMainList(list);
    auto* serviceRows = new DetailsList(state, Text::ServiceRowsLabelHeader, Text::ServiceRowsValueHeader,
                                        kServiceRows, this);
    serviceRows->setObjectName(QStringLiteral("serviceStatusRows"));
    SetDetails(serviceRows, std::nullopt);

    state.commands->Handle(Command::SendMessageNow, [this] { SendNow(); });
    state.commands->Handle(Command::CancelMessage, [this] { Cancel(); });
    SetSidePanel({
        SideEntry::HeaderOf(Text::TasksPanelHeader),
        SideEntry::LinkTo(Text::SendNowLink, Command::SendMessageNow),
        SideEntry::LinkTo(Text::CancelMailingLink, Command::CancelMessage),
        SideEntry::HeaderOf(Text::PopupService),
        SideEntry::LinkTo(Text::MenuStartService, Command::StartService),
        SideEntry::LinkTo(Text::MenuStopService, Command::StopService),
    });
    SetDeleteCommand(Command::CancelMessage);
    SetContextCommands({Command::SendMessageNow, Command::CancelMessage});
    state.SetRefresher(View::Tasks, [this] { Refresh(); });
    Refresh();
}

void TasksTab::Refresh()
{
    const std::vector<storage::TaskRow> tasks =
        m_state.database() ? ReadTasks(*m_state.database(), OutgoingTasks(*m_state.database()))
                           : std::vector<storage::TaskRow>{};
    m_shownStatus.clear();
    m_shownSubject.clear();
    RowList* list = mainList();
    list->BeginFill();
    for (const storage::TaskRow& task : tasks) {
        list->AddRow(task.TASKID,
                     {ListTimeText(task.SEND_DATE), task.SUBJECT, ListText(m_state.lists, task.LISTID),
                      TaskStatusText(task, m_state.texts), RecipientsText(m_state.dataFolder(), task.TASKID)},
                     StatusIcon(task.STATUS));
        m_shownStatus[task.TASKID] = task.STATUS;
        m_shownSubject[task.TASKID] = task.SUBJECT;
    }
    list->EndFill();
}

void TasksTab::ReportFailedChange(const QString& subject, const db::DatabaseError& error)
{
    m_state.ShowError(m_state.texts[Text::ChangeFailedCaption],
                      m_state.texts.Format(Text::MailingChangeFailed, {subject, error.message()}));
}

void TasksTab::SendNow()
{
    m_state.SelectTab(View::Tasks);
    const storage::LanguageTexts& texts = m_state.texts;
    const QString taskId = mainList()->CurrentKey();
    if (taskId.isEmpty()) {
        m_state.ShowInfo(texts[Text::SendNowCaption], texts[Text::NoMailingSelected]);
        return;
    }
    AppState::PollPause pause(m_state);
    if (m_shownStatus[taskId] == static_cast<std::int32_t>(TaskStatus::Sending)) {
        m_state.Log(texts[Text::LogSendNowRefused]);
        return;
    }
    if (m_state.AskYesNo(texts[Text::SendNowLink], texts[Text::AskSendNow]) != widgets::Answer::Yes)
        return;
    if (!m_state.database())
        return Refresh();
    try {
        if (const auto task = MakeDueNow(*m_state.database(), taskId))
            m_state.Log(texts.Format(Text::LogSentNow, {task->SUBJECT}));
    } catch (const db::DatabaseError& error) {
        ReportFailedChange(m_shownSubject[taskId], error);
    }
    Refresh();
}

void TasksTab::Cancel()
{
    m_state.SelectTab(View::Tasks);
    const storage::LanguageTexts& texts = m_state.texts;
    const QString taskId = mainList()->CurrentKey();
    if (taskId.isEmpty()) {
        m_state.ShowInfo(texts[Text::CancelMailingCaption], texts[Text::NoMailingSelected]);
        return;
    }
    AppState::PollPause pause(m_state);
    if (m_state.AskYesNo(texts[Text::CancelMailingLink], texts[Text::AskCancelMailing]) !=
        widgets::Answer::Yes)
        return;
    storage::CommandFile commandFile = m_state.commandFile();
    if (commandFile.ReadServiceStatus() == storage::ServiceStatus::Sending(taskId)) {
        // The service is sending this very mailing: it stops between two recipients, finishes the
        // mailing as a report and asks us to refresh.
        if (!commandFile.WriteServiceCommand(storage::ServiceCommand::Cancel(taskId)))
            m_state.ShowInfo(texts[Text::CancelMailingCaption], texts[Text::ServiceCommandWaiting]);
        return;
    }
    if (!m_state.database())
        return Refresh();
    try {
        if (const auto task = FinishMailing(*m_state.database(), taskId))
            m_state.Log(texts.Format(Text::LogMailingCancelled, {task->SUBJECT}));
    } catch (const db::DatabaseError& error) {
        ReportFailedChange(m_shownSubject[taskId], error);
    }
    Refresh();
    m_state.Refresh(View::Reports);
}

} // namespace calvetta::gui
