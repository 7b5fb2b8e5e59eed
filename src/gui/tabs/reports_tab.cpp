#include "gui/tabs/reports_tab.h"

#include "gui/tabs/delete_report_page.h"
#include "gui/tabs/list_filter.h"
#include "gui/tabs/report_page.h"
#include "gui/tabs/task_changes.h"
#include "gui/tabs/task_texts.h"
#include "platform/profile.h"
#include "texts/tavo_texts.h"

#include <QComboBox>
#include <QDateTime>

namespace calvetta::gui {

namespace {

constexpr int kSubjectColumn = 1;

// Column 0 takes the width of R3 and column 1 that of R1, as the settings have always paired them.
const std::vector<ListColumn> kColumns = {
    {Text::ReportsStartColumn, 14},  {Text::ReportsSubjectColumn, 12},    {Text::ReportsListColumn, 13},
    {Text::ReportsResultColumn, 15}, {Text::ReportsRecipientsColumn, 16},
};

const std::vector<Text> kDetailRows = {
    Text::ReportListRow,       Text::ReportSubjectRow,        Text::ReportDescriptionRow,
    Text::ReportRecipientsRow, Text::ReportRecipientCountRow, Text::ReportDeliveredRow,
    Text::ReportDurationRow,   Text::ReportStartRow,          Text::ReportEndRow,
    Text::ReportClientRow,
};

} // namespace

ReportsTab::ReportsTab(AppState& state, QWidget* parent) : TabPage(state, View::Reports, parent)
{
    setObjectName(QStringLiteral("reportsTab"));
    auto* list = new RowList(state, kColumns, this);
    list->setObjectName(QStringLiteral("reportsList"));
    SetMainList(list);
    auto* details = new DetailsList(state, Text::ReportDetailsLabelHeader, Text::ReportDetailsValueHeader,
                                    kDetailRows, this);
    details->setObjectName(QStringLiteral("reportDetails"));
    SetDetails(details, Text::ReportDetailsEmpty);

    m_listFilter = new QComboBox(this);
    m_listFilter->setObjectName(QStringLiteral("reportsListFilter"));
    FillListFilter(*m_listFilter, state);
    connect(m_listFilter, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });

    state.commands->Handle(Command::ShowReport, [this] { ShowReport(); });
    state.commands->Handle(Command::DeleteReport, [this] { DeleteReport(); });
    state.commands->Handle(Command::RetryUnsent, [this] { RetryUnsent(); });
    state.commands->Handle(Command::CustomizeReportDraft, [this] { CustomizeTemplate(); });
    SetSidePanel({
        SideEntry::HeaderOf(Text::ReportsPanelHeader),
        SideEntry::LinkTo(Text::ShowReportLink, Command::ShowReport),
        SideEntry::LinkTo(Text::DeleteReportLink, Command::DeleteReport),
        SideEntry::LinkTo(Text::RetryUnsentLink, Command::RetryUnsent),
        SideEntry::LinkTo(Text::CustomizeReportLink, Command::CustomizeReportDraft),
        SideEntry::LabelOf(Text::ReportsFilterLabel),
        SideEntry::ControlOf(m_listFilter),
        SideEntry::HeaderOf(Text::TrackingPanelHeader),
        SideEntry::LinkTo(Text::MenuTrackingHowTo, Command::TrackingHowTo),
        SideEntry::LinkTo(Text::MenuClickTracking, Command::ClickTrackingHelp),
        SideEntry::LinkTo(Text::MenuOpenTracking, Command::OpenTrackingHelp),
        SideEntry::LinkTo(Text::MenuAnalyticsHelp, Command::AnalyticsHelp),
    });
    SetActivateCommand(Command::ShowReport);
    SetDeleteCommand(Command::DeleteReport);
    SetContextCommands(
        {Command::ShowReport, Command::DeleteReport, Command::RetryUnsent, Command::CustomizeReportDraft});
    state.SetRefresher(View::Reports, [this] { Refresh(); });
    state.AddListsListener([this] {
        if (FillListFilter(*m_listFilter, m_state))
            Refresh();
    });
    Refresh();
}

void ReportsTab::Refresh()
{
    db::Connection* database = m_state.database();
    const std::vector<storage::TaskRow> reports =
        database ? ReadTasks(*database, Reports(FilterListId(*m_listFilter)))
                 : std::vector<storage::TaskRow>{};
    RowList* list = mainList();
    list->BeginFill();
    const QIcon icon = QIcon::fromTheme(QStringLiteral("mail-sent"));
    for (const storage::TaskRow& task : reports)
        list->AddRow(task.TASKID,
                     {ListTimeText(task.START_DATE), task.SUBJECT, ListText(m_state.lists, task.LISTID),
                      ReportResultText(task, m_state.texts),
                      RecipientsText(m_state.dataFolder(), task.TASKID)},
                     icon);
    list->EndFill();
}

void ReportsTab::ShowDetails(const QString& taskId)
{
    db::Connection* database = m_state.database();
    const auto task = database ? ReadTask(*database, taskId) : std::nullopt;
    if (!task) {
        details()->ShowMissing();
        return;
    }
    const ReportDetails values = MakeReportDetails(*task, m_state.lists, *database, m_state.dataFolder(),
                                                   m_state.texts[Text::Missing]);
    for (int row = 0; row < kReportDetailRows; ++row)
        details()->SetValue(row, values[row]);
}

void ReportsTab::ShowReport()
{
    m_state.SelectTab(View::Reports);
    RowList* list = mainList();
    if (list->topLevelItemCount() == 0 || !m_state.database())
        return;
    QString taskId = list->CurrentKey();
    if (taskId.isEmpty())
        taskId = RowList::KeyOf(list->topLevelItem(0));
    const storage::LanguageTexts& texts = m_state.texts;
    const WrittenReportPage page = WriteReportPage(*m_state.database(), m_state.lists, m_state.dataFolder(),
                                                   taskId, texts[Text::Missing]);
    switch (page.outcome) {
    case WrittenReportPage::Outcome::NoTemplate:
        m_state.ShowError(
            texts[Text::ReportPageCaption],
            texts.Format(Text::ReportTemplateUnreadable, {ReportTemplatePath(m_state.dataFolder())}));
        return;
    case WrittenReportPage::Outcome::NoMailing:
        m_state.ShowInfo(texts[Text::ReportPageCaption], texts[Text::ReportMailingGone]);
        return Refresh();
    case WrittenReportPage::Outcome::NotWritable:
        m_state.ShowError(texts[Text::ReportPageCaption],
                          texts.Format(Text::ReportPageUnwritable, {page.path}));
        return;
    case WrittenReportPage::Outcome::Written:
        break;
    }
    const QString sendDate =
        QDateTime::fromSecsSinceEpoch(page.task.SEND_DATE).toString(QStringLiteral("MM/dd/yyyy"));
    m_state.RunTextCommand(texts[Text::ReportViewerCommand],
                           {m_state.programFolder(), page.path, sendDate, page.listText});
}

QString ReportsTab::SubjectOf(const QString& taskId) const
{
    const QTreeWidgetItem* item = mainList()->ItemOf(taskId);
    return item ? item->text(kSubjectColumn) : taskId;
}

void ReportsTab::RetryUnsent()
{
    m_state.SelectTab(View::Reports);
    const storage::LanguageTexts& texts = m_state.texts;
    const QString taskId = mainList()->CurrentKey();
    if (taskId.isEmpty()) {
        m_state.ShowInfo(texts[Text::RetryUnsentCaption], texts[Text::NoReportSelected]);
        return;
    }
    AppState::PollPause pause(m_state);
    if (m_state.AskYesNo(texts[Text::RetryUnsentLink], texts[Text::AskRetryUnsent]) != widgets::Answer::Yes)
        return;
    if (m_state.database()) {
        try {
            if (const auto task = gui::RetryUnsent(*m_state.database(), taskId))
                m_state.Log(texts.Format(Text::LogRetryUnsent, {task->SUBJECT}));
        } catch (const db::DatabaseError& error) {
            m_state.ShowError(texts[Text::ChangeFailedCaption],
                              texts.Format(Text::MailingChangeFailed, {SubjectOf(taskId), error.message()}));
        }
    }
    Refresh();
    m_state.Refresh(View::Tasks);
}

void ReportsTab::DeleteReport()
{
    m_state.SelectTab(View::Reports);
    const storage::LanguageTexts& texts = m_state.texts;
    const QString taskId = mainList()->CurrentKey();
    if (taskId.isEmpty()) {
        m_state.ShowInfo(texts[Text::DeleteReportCaption], texts[Text::NoReportSelected]);
        return;
    }
    AppState::PollPause pause(m_state);
    if (RunDeleteReportWizard(m_state, taskId, m_state.mainWindow ? m_state.mainWindow : window())) {
        Refresh();
        details()->ShowMissing();
    }
}

void ReportsTab::CustomizeTemplate()
{
    const storage::LanguageTexts& texts = m_state.texts;
    const QString editor = Profile(m_state.settings.localSettingsPath)
                               .ReadString(QStringLiteral("EDITOR"), QStringLiteral("EXTEDITOR"))
                               .trimmed();
    if (editor.isEmpty()) {
        m_state.dialogs.ShowWarning(m_state.mainWindow, texts[Text::NoExternalEditorCaption],
                                    texts[Text::NoExternalEditor]);
        return;
    }
    m_state.RunProgram(editor, {ReportTemplatePath(m_state.dataFolder())});
}

} // namespace calvetta::gui
