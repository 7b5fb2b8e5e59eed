#include "members/viewer_window.h"

#include "members/member_dialog.h"
#include "texts/members_texts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace calvetta::members {

namespace {

struct TabChoice
{
    ViewerTab tab;
    Text text;
};
const TabChoice kTabs[] = {
    {ViewerTab::All, Text::TabAll},
    {ViewerTab::Subscribed, Text::TabSubscribed},
    {ViewerTab::Removed, Text::TabRemoved},
    {ViewerTab::Returned, Text::TabReturned},
};

// Sizes to aim for, in pixels: the window at its opening, and the address column, which holds most
// addresses whole.
constexpr QSize kViewerSize{900, 560};
constexpr int kAddressColumnWidth = 260;

} // namespace

ViewerWindow::ViewerWindow(MemberSession& session, const storage::CListRecord& list, ViewerTab tab,
                           QString condition, db::Connection* outside, QWidget* parent)
    : QDialog(parent), m_session(session), m_list(list), m_outside(outside),
      m_condition(std::move(condition)), m_tab(tab)
{
    const storage::LanguageTexts& texts = session.texts;
    setObjectName(QStringLiteral("memberViewer"));
    setWindowTitle(texts.Format(Text::ViewerTitle, {list.main.name}));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    resize(kViewerSize);

    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabBar;
    m_tabs->setObjectName(QStringLiteral("tabBar"));
    m_tabs->setExpanding(false);
    for (const TabChoice& choice : kTabs)
        m_tabs->addTab(texts[choice.text]);
    layout->addWidget(m_tabs);

    const bool readOnly = IsLinkedList(list);
    if (readOnly) {
        auto* note = new QLabel(texts[Text::ReadOnlyNote]);
        note->setObjectName(QStringLiteral("readOnlyNote"));
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    if (!m_condition.trimmed().isEmpty()) {
        auto* note = new QLabel(texts.Format(Text::ConditionNote, {m_condition}));
        note->setObjectName(QStringLiteral("conditionNote"));
        note->setWordWrap(true);
        note->setTextFormat(Qt::PlainText);
        layout->addWidget(note);
    }

    m_table = new QTableView;
    m_table->setObjectName(QStringLiteral("memberTable"));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_table, 1);

    auto* buttons = new QHBoxLayout;
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("memberCount"));
    buttons->addWidget(m_count, 1);
    struct Button
    {
        QPushButton*& button;
        Text text;
        const char* name;
        void (ViewerWindow::*action)();
    };
    const Button changing[] = {
        {m_addButton, Text::AddButton, "addButton", &ViewerWindow::AddMember},
        {m_changeButton, Text::ChangeButton, "changeButton", &ViewerWindow::ChangeSelectedMember},
        {m_deleteButton, Text::DeleteButton, "deleteButton", &ViewerWindow::DeleteSelectedMember},
    };
    for (const Button& each : changing) {
        each.button = new QPushButton(texts[each.text]);
        each.button->setObjectName(QLatin1String(each.name));
        each.button->setAutoDefault(false);
        each.button->setVisible(!readOnly);
        connect(each.button, &QPushButton::clicked, this, each.action);
        buttons->addWidget(each.button);
    }
    auto* help = new QPushButton(texts[Text::HelpButton]);
    help->setObjectName(QStringLiteral("helpButton"));
    help->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, [this] { m_session.OpenHelp(this); });
    buttons->addWidget(help);
    auto* close = new QPushButton(texts[Text::CloseButton]);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    if (!readOnly)
        connect(m_table, &QTableView::doubleClicked, this, &ViewerWindow::ChangeSelectedMember);
    m_tabs->setCurrentIndex(static_cast<int>(tab));
    connect(m_tabs, &QTabBar::currentChanged, this,
            [this](int index) { ShowTab(static_cast<ViewerTab>(index)); });
    ShowTab(tab);
}

ViewerWindow::~ViewerWindow()
{
    // The view lets go of the model before the pages that it reads from go.
    m_table->setModel(nullptr);
}

void ViewerWindow::ShowTab(ViewerTab tab)
{
    m_tab = tab;
    if (m_tabs->currentIndex() != static_cast<int>(tab))
        m_tabs->setCurrentIndex(static_cast<int>(tab));
    auto made = MemberPages::Make(m_list, tab, m_condition, *m_session.database, m_outside);
    m_table->setModel(nullptr);
    m_model.reset();
    if (const auto* refused = std::get_if<MemberPages::Refusal>(&made)) {
        m_session.dialogs.ShowError(this, m_session.texts[Text::ProgramCaption],
                                    m_session.texts.Format(Text::ConditionRefused, {refused->reason}));
        m_pages.reset();
        return;
    }
    m_pages = std::make_unique<MemberPages>(std::move(std::get<MemberPages>(made)));
    m_model = std::make_unique<MemberModel>(*m_pages, m_session.texts, m_session.locale);
    connect(m_model.get(), &MemberModel::readFailed, this, [this](const QString& reason) {
        m_session.dialogs.ShowError(this, m_session.texts[Text::ProgramCaption],
                                    m_session.texts.Format(Text::MembersNotRead, {reason}));
    });
    m_table->setModel(m_model.get());
    m_table->setColumnWidth(MemberModel::AddressColumn, kAddressColumnWidth);
    ShowFirstPage();
}

void ViewerWindow::ShowCount()
{
    std::optional<qint64> count;
    try {
        if (m_pages)
            count = m_pages->Count();
    } catch (const db::DatabaseError&) {
        // The table says why when it cannot be read; the count is left out.
    }
    if (count)
        m_count->setText(m_session.texts.Format(Text::MemberCount, {m_session.locale.toString(*count)}));
    else
        m_count->clear();
}

// The first page is read at once, not when the view next lays itself out: what the window shows after
// a tab or a change is then what the table holds.
void ViewerWindow::ShowFirstPage()
{
    if (m_model->canFetchMore({}))
        m_model->fetchMore({});
    // The dates of the first page show how wide their column must be: all dates are about as wide.
    m_table->resizeColumnToContents(MemberModel::ChangedColumn);
    ShowCount();
}

void ViewerWindow::AfterChange(ChangeResult result)
{
    m_model->Reload();
    ShowFirstPage();
    // The main program counts again only when there is something new to count.
    if (result == ChangeResult::Done)
        m_session.TellMainProgram();
}

std::optional<QString> ViewerWindow::SelectedAddress()
{
    const QModelIndexList rows =
        m_table->selectionModel() ? m_table->selectionModel()->selectedRows() : QModelIndexList();
    if (rows.isEmpty() || !m_model) {
        m_session.dialogs.ShowInfo(this, m_session.texts[Text::ProgramCaption],
                                   m_session.texts[Text::NoMemberSelected]);
        return std::nullopt;
    }
    return m_model->entry(rows.front().row()).address;
}

void ViewerWindow::AddMember()
{
    EditMember(std::nullopt);
}

void ViewerWindow::ChangeSelectedMember()
{
    const std::optional<QString> address = SelectedAddress();
    if (!address)
        return;
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    EditMember(m_model->entry(rows.front().row()));
}

void ViewerWindow::EditMember(const std::optional<MemberEntry>& existing)
{
    if (!m_model)
        return;
    const storage::LanguageTexts& texts = m_session.texts;
    MemberInput input;
    if (existing)
        input = {existing->address, static_cast<storage::MemberStatus>(existing->status), existing->fields};
    for (;;) {
        MemberDialog dialog(texts, m_pages->fieldNames(), input, !existing, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        input = dialog.member();
        const ChangeOutcome outcome =
            existing ? ChangeMember(*m_session.database, m_list.memberTable, existing->address, input)
                     : members::AddMember(*m_session.database, m_list.memberTable, input);
        const auto tell = [&](Text text) {
            m_session.dialogs.ShowWarning(this, texts[Text::ProgramCaption],
                                          texts.Format(text, {outcome.detail}));
        };
        switch (outcome.result) {
        case ChangeResult::Done:
            AfterChange(outcome.result);
            return;
        case ChangeResult::BadAddress:
            tell(Text::BadAddress);
            continue;
        case ChangeResult::AddressTaken:
            tell(Text::AddressTaken);
            continue;
        case ChangeResult::NotFound:
            tell(Text::MemberGone);
            AfterChange(outcome.result);
            return;
        case ChangeResult::Refused:
            tell(Text::MemberNotSaved);
            continue;
        }
    }
}

void ViewerWindow::DeleteSelectedMember()
{
    const std::optional<QString> address = SelectedAddress();
    if (!address)
        return;
    const storage::LanguageTexts& texts = m_session.texts;
    if (m_session.dialogs.AskYesNo(this, texts[Text::DeleteCaption],
                                   texts.Format(Text::DeleteQuestion, {*address})) != widgets::Answer::Yes)
        return;
    const ChangeOutcome outcome = members::DeleteMember(*m_session.database, m_list.memberTable, *address);
    if (outcome.result == ChangeResult::Refused)
        m_session.dialogs.ShowWarning(this, texts[Text::ProgramCaption],
                                      texts.Format(Text::MemberNotSaved, {outcome.detail}));
    AfterChange(outcome.result);
}

} // namespace calvetta::members
