// The pages of the program options that lead elsewhere: the lists, each opening its list settings, and
// the core setup.
#include "gui/settings/list_settings.h"
#include "gui/settings/options_pages.h"
#include "gui/setup/core_setup.h"
#include "gui/tabs/list_details.h"
#include "platform/database/connect_string.h"
#include "widgets/icon_list_box.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace calvetta::gui {

namespace {

constexpr int kListRows = 8;
constexpr int kConnectStringLines = 4;
// The text's margins inside the frame, above and below.
constexpr int kConnectStringMargin = 8;

// The entry of a list in the words of its kind, in the order of ListIcon.
constexpr Text kEntryTexts[] = {
    Text::OptionsRegularActiveEntry,
    Text::OptionsLinkedActiveEntry,
    Text::OptionsRegularInactiveEntry,
    Text::OptionsLinkedInactiveEntry,
};

} // namespace

// --- lists

Options3::Options3(AppState& state)
    : OptionsPage(state, "optionsListsPage", Text::OptionsListsHeading),
      m_lists(new widgets::IconListBox(this))
{
    m_lists->setObjectName(QStringLiteral("listsBox"));
    m_lists->setMinimumHeight(m_lists->fontMetrics().height() * kListRows);
    AddRow(m_lists);
    QPushButton* change = AddButton(Text::ChangeListSettingsButton, "changeListSettingsButton", "configure");
    EndWithHelp(Text::OptionsListsHelp, Text::OptionsListsHelpAddress);
    connect(change, &QPushButton::clicked, this, &Options3::OnChangeListSettings);
    connect(m_lists, &QListWidget::itemDoubleClicked, this, &Options3::OnChangeListSettings);
}

void Options3::Shown()
{
    QStringList icons;
    for (const ListIcon icon :
         {ListIcon::Regular, ListIcon::Linked, ListIcon::RegularInactive, ListIcon::LinkedInactive})
        icons << IconName(icon);
    m_lists->SetIconNames(icons);
    FillListBox();
}

void Options3::FillListBox()
{
    m_lists->ResetContent();
    m_listIds.clear();
    for (const storage::CListRecord& list : m_state.lists.records()) {
        const auto kind = static_cast<int>(IconOf(list));
        const int row = m_lists->AddString(
            m_state.texts.Format(kEntryTexts[kind], {list.main.name, list.main.address}), kind);
        m_lists->SetItemData(row, static_cast<qint64>(m_listIds.size()));
        m_listIds.push_back(list.main.identifier);
    }
}

void Options3::OnChangeListSettings()
{
    if (m_lists->count() == 0)
        return;
    const int row = m_lists->currentRow() < 0 ? 0 : m_lists->currentRow();
    const qint64 index = m_lists->GetItemData(row);
    if (index < 0 || index >= static_cast<qint64>(m_listIds.size()))
        return;
    // A list deleted meanwhile is passed over; the sheet refreshes the chain, so the list is refilled.
    if (storage::CListRecord* record = m_state.lists.Find(m_listIds[static_cast<std::size_t>(index)])) {
        EditListSettings(m_state, record);
        FillListBox();
    }
}

// --- core setup

Options1::Options1(AppState& state) : OptionsPage(state, "optionsCorePage", Text::CoreHeading)
{
    AddReadOnlyField(Text::CoreDataFolderLabel, "dataFolderText", state.settings.dataFolder);
    AddSection(Text::CoreDatabaseHeading);
    auto* connect = new QPlainTextEdit(db::MaskPassword(state.settings.databaseLink), this);
    connect->setObjectName(QStringLiteral("connectStringText"));
    connect->setReadOnly(true);
    connect->setTabChangesFocus(true);
    connect->setFixedHeight(connect->fontMetrics().lineSpacing() * kConnectStringLines +
                            connect->frameWidth() * 2 + kConnectStringMargin);
    AddRow(Text::CoreConnectLabel, connect);
    AddSpacing();
    AddNote(Text::CoreSetupNote);
    QPushButton* setup = AddButton(Text::CoreSetupButton, "coreSetupButton", "run-build-configure");
    EndWithHelp(Text::CoreHelp, Text::CoreHelpAddress);
    QObject::connect(setup, &QPushButton::clicked, this, &Options1::OnCoreSetup);
}

void Options1::OnCoreSetup()
{
    RunCoreSetup(m_state);
    // What the setup changed is stored by the setup; the values of the other pages would now be stale.
    if (auto* sheet = qobject_cast<QDialog*>(window()))
        sheet->reject();
}

} // namespace calvetta::gui
