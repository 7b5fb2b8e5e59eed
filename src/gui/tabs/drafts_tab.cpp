#include "gui/tabs/drafts_tab.h"

#include "gui/tabs/draft_files.h"
#include "gui/tabs/list_filter.h"
#include "texts/tavo_texts.h"

#include <QComboBox>
#include <QFile>

namespace calvetta::gui {

namespace {

// Column width slots D1 to D3 of the settings.
constexpr int kFirstWidthSlot = 0;

std::vector<ListColumn> Columns()
{
    return {
        {Text::DraftsSubjectColumn, kFirstWidthSlot},
        {Text::DraftsListColumn, kFirstWidthSlot + 1},
        {Text::DraftsDescriptionColumn, kFirstWidthSlot + 2},
    };
}

} // namespace

DraftsTab::DraftsTab(AppState& state, QWidget* parent) : TabPage(state, View::Drafts, parent)
{
    setObjectName(QStringLiteral("draftsTab"));
    Commands& commands = *state.commands;
    commands.Handle(Command::NewMessage, [this] { StartEditor({}); });
    commands.Handle(Command::MessageTemplates, [this] { StartEditor({QStringLiteral("-TEMPLATES")}); });
    commands.Handle(Command::EditMessage, [this] { StartEditorOnDraft({}, Text::EditDraftCaption); });
    commands.Handle(Command::SendMessage,
                    [this] { StartEditorOnDraft({QStringLiteral("-SEND")}, Text::SendDraftCaption); });
    commands.Handle(Command::DeleteMessage, [this] { DeleteSelected(); });

    m_filter = new QComboBox(this);
    m_filter->setObjectName(QStringLiteral("draftsListFilter"));
    FillListFilter(*m_filter, state);
    using E = SideEntry;
    SetSidePanel({
        E::HeaderOf(Text::DraftsPanelHeader),
        E::LinkTo(Text::DraftsPanelNewMessage, Command::NewMessage),
        E::LinkTo(Text::DraftsPanelTemplates, Command::MessageTemplates),
        E::LinkTo(Text::DraftsPanelEditMessage, Command::EditMessage),
        E::LinkTo(Text::DraftsPanelDeleteMessage, Command::DeleteMessage),
        E::LinkTo(Text::DraftsPanelSendMessage, Command::SendMessage),
        E::LabelOf(Text::DraftsPanelListFilter),
        E::ControlOf(m_filter),
        E::HeaderOf(Text::TrackingPanelHeader),
        E::LinkTo(Text::MenuTrackingHowTo, Command::TrackingHowTo),
        E::LinkTo(Text::MenuClickTracking, Command::ClickTrackingHelp),
        E::LinkTo(Text::MenuOpenTracking, Command::OpenTrackingHelp),
        E::LinkTo(Text::MenuAnalyticsHelp, Command::AnalyticsHelp),
    });
    auto* list = new RowList(state, Columns(), this);
    list->setObjectName(QStringLiteral("draftsList"));
    SetMainList(list);
    const std::vector<Text> labels = TextRange(Text::DraftDetailSubject, Text::DraftDetailToForm);
    auto* details =
        new DetailsList(state, Text::DraftDetailsLabelHeader, Text::DraftDetailsValueHeader, labels, this);
    details->setObjectName(QStringLiteral("draftDetails"));
    SetDetails(details, Text::DraftDetailNone);
    SetActivateCommand(Command::EditMessage);
    SetDeleteCommand(Command::DeleteMessage);
    SetContextCommands({Command::NewMessage, Command::MessageTemplates, Command::EditMessage,
                        Command::DeleteMessage, Command::SendMessage});
    SetContextSubmenu(Text::MenuTracking, {Command::TrackingHowTo, Command::ClickTrackingHelp,
                                           Command::OpenTrackingHelp, Command::AnalyticsHelp});

    connect(m_filter, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    // The lists' refresh fills the filter anew; the rows follow when the chosen list is gone.
    state.AddListsListener([this] {
        if (FillListFilter(*m_filter, m_state))
            Refresh();
    });
    state.SetRefresher(View::Drafts, [this] { Refresh(); });
}

void DraftsTab::Refresh()
{
    RowList* list = mainList();
    list->BeginFill();
    if (!m_state.dataFolder().isEmpty()) {
        for (const Draft& draft : FindDrafts(m_state.dataFolder(), FilterListId(*m_filter)))
            list->AddRow(draft.path, {draft.subject, draft.listName, draft.description},
                         QIcon::fromTheme(QStringLiteral("mail-message-new")));
    }
    list->EndFill();
}

void DraftsTab::ShowDetails(const QString& key)
{
    const auto draft = ReadDraft(key);
    if (!draft) {
        details()->ShowMissing();
        return;
    }
    const QStringList rows = DraftDetailRows(*draft, m_state.lists, m_state.texts);
    for (int row = 0; row < rows.size(); ++row)
        details()->SetValue(row, rows[row]);
}

void DraftsTab::StartEditor(const QStringList& arguments)
{
    if (m_state.lists.empty() && m_state.AskYesNo(m_state.texts[Text::NoListYetCaption],
                                                  m_state.texts[Text::NoListYet]) == widgets::Answer::Yes) {
        m_state.commands->Run(Command::NewMemberList);
        return;
    }
    m_state.RunOwnProgram(QStringLiteral("tavoeditor"), arguments);
}

void DraftsTab::StartEditorOnDraft(const QStringList& switches, Text caption)
{
    m_state.SelectTab(View::Drafts);
    const QString path = mainList()->CurrentKey();
    if (path.isEmpty()) {
        m_state.ShowInfo(m_state.texts[caption], m_state.texts[Text::NoDraftSelected]);
        return;
    }
    m_state.RunOwnProgram(QStringLiteral("tavoeditor"), QStringList(switches) << path);
}

void DraftsTab::DeleteSelected()
{
    m_state.SelectTab(View::Drafts);
    const QStringList paths = mainList()->SelectedKeys();
    if (paths.isEmpty()) {
        m_state.ShowInfo(m_state.texts[Text::DeleteDraftCaption], m_state.texts[Text::NoDraftSelected]);
        return;
    }
    if (m_state.AskYesNo(m_state.texts[Text::DeleteDraftsQuestionCaption],
                         m_state.texts[Text::DeleteDraftsQuestion]) != widgets::Answer::Yes)
        return;
    for (const QString& path : paths) {
        const Draft draft = ReadDraft(path).value_or(Draft{path, {}, {}, {}, {}, {}});
        QFile file(path);
        if (file.remove())
            m_state.Log(m_state.texts.Format(Text::DraftDeleted, {draft.subject, draft.listName}));
        else
            m_state.ShowError(m_state.texts[Text::DeletionFailedCaption],
                              m_state.texts.Format(Text::DraftNotDeleted, {path, file.errorString()}));
    }
    Refresh();
}

} // namespace calvetta::gui
