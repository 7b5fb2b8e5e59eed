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
// The captions of the e-mail tracking links are the main window's menu texts of those commands.
constexpr int kTrackingHowToText = 143;
constexpr int kClickTrackingText = 147;
constexpr int kOpenTrackingText = 145;
constexpr int kAnalyticsText = 141;

int Number(Text text)
{
    return static_cast<int>(text);
}

std::vector<ListColumn> Columns()
{
    return {
        {Number(Text::DraftsSubjectColumn), kFirstWidthSlot},
        {Number(Text::DraftsListColumn), kFirstWidthSlot + 1},
        {Number(Text::DraftsDescriptionColumn), kFirstWidthSlot + 2},
    };
}

} // namespace

DraftsTab::DraftsTab(AppState& state, QWidget* parent) : TabPage(state, View::Drafts, parent)
{
    setObjectName(QStringLiteral("draftsTab"));
    Commands& commands = *state.commands;
    commands.Handle(Command::NewMessage, [this] { StartEditor({}); });
    commands.Handle(Command::MessageTemplates, [this] { StartEditor({QStringLiteral("-TEMPLATES")}); });
    commands.Handle(Command::EditMessage, [this] { StartEditorOnDraft({}, Number(Text::EditDraftCaption)); });
    commands.Handle(Command::SendMessage, [this] {
        StartEditorOnDraft({QStringLiteral("-SEND")}, Number(Text::SendDraftCaption));
    });
    commands.Handle(Command::DeleteMessage, [this] { DeleteSelected(); });

    m_filter = new QComboBox(this);
    m_filter->setObjectName(QStringLiteral("draftsListFilter"));
    FillListFilter(*m_filter, state);
    using E = SideEntry;
    SetSidePanel({
        E::HeaderOf(Number(Text::DraftsPanelHeader)),
        E::LinkTo(Number(Text::DraftsPanelNewMessage), Command::NewMessage),
        E::LinkTo(Number(Text::DraftsPanelTemplates), Command::MessageTemplates),
        E::LinkTo(Number(Text::DraftsPanelEditMessage), Command::EditMessage),
        E::LinkTo(Number(Text::DraftsPanelDeleteMessage), Command::DeleteMessage),
        E::LinkTo(Number(Text::DraftsPanelSendMessage), Command::SendMessage),
        E::LabelOf(Number(Text::DraftsPanelListFilter)),
        E::ControlOf(m_filter),
        E::HeaderOf(Number(Text::TrackingPanelHeader)),
        E::LinkTo(kTrackingHowToText, Command::TrackingHowTo),
        E::LinkTo(kClickTrackingText, Command::ClickTrackingHelp),
        E::LinkTo(kOpenTrackingText, Command::OpenTrackingHelp),
        E::LinkTo(kAnalyticsText, Command::AnalyticsHelp),
    });
    auto* list = new RowList(state, Columns(), this);
    list->setObjectName(QStringLiteral("draftsList"));
    SetMainList(list);
    std::vector<int> labels;
    for (int text = Number(Text::DraftDetailSubject); text <= Number(Text::DraftDetailToForm); ++text)
        labels.push_back(text);
    auto* details = new DetailsList(state, Number(Text::DraftDetailsLabelHeader),
                                    Number(Text::DraftDetailsValueHeader), labels, this);
    details->setObjectName(QStringLiteral("draftDetails"));
    SetDetails(details);
    SetActivateCommand(Command::EditMessage);
    SetDeleteCommand(Command::DeleteMessage);
    SetContextCommands({Command::NewMessage, Command::MessageTemplates, Command::EditMessage,
                        Command::DeleteMessage, Command::SendMessage});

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

void DraftsTab::StartEditorOnDraft(const QStringList& switches, int caption)
{
    m_state.SelectTab(View::Drafts);
    const QString path = mainList()->CurrentKey();
    if (path.isEmpty()) {
        m_state.ShowInfo(m_state.texts.At(caption), m_state.texts[Text::NoDraftSelected]);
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
