// The pages of the setup wizard that choose the kind of setup, the data folder and the database; the
// service pages are in service_pages.cpp.
#include "gui/setup/setup_pages.h"

#include "gui/setup/data_folder.h"
#include "gui/setup/database_link.h"
#include "gui/setup/setup_wizard.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace calvetta::gui::setup {

// --- setup kind

SetupKindPage::SetupKindPage(AppState& state, SetupChoices& choices)
    : SetupPage(state, choices, "setupKindPage", Text::SetupKindHeading, Text::SetupKindIntro),
      m_kind(new QButtonGroup(this))
{
    AddChoice(m_kind, 1, Text::ExpressSetup, "expressRadio", true);
    for (const Text note :
         {Text::ExpressDataFolder, Text::ExpressDatabase, Text::ExpressService, Text::ExpressFinish})
        AddNote(note);
    AddChoice(m_kind, 0, Text::CustomSetup, "customRadio", true);
    AddNote(Text::CustomSetupInfo);
    m_layout->addStretch();
    connect(m_kind, &QButtonGroup::idClicked, this, [this](int id) {
        m_choices.express = id == 1;
        // The wizard asks nextId() only when it enters a page: entering this one again shows Finish
        // alone for express and Next alone for custom.
        wizard()->restart();
        m_kind->button(id)->setFocus();
    });
}

void SetupKindPage::Activate()
{
    m_kind->button(m_choices.express ? 1 : 0)->setChecked(true);
}

int SetupKindPage::nextId() const
{
    return m_choices.express ? -1 : SetupWizard::DataFolderPage;
}

// --- data folder

DataFolderPage::DataFolderPage(AppState& state, SetupChoices& choices)
    : SetupPage(state, choices, "dataFolderPage", Text::DataFolderHeading, Text::DataFolderIntro),
      m_folder(new QLineEdit(this))
{
    AddNote(Text::DataFolderShared, 0);
    AddNote(Text::DataFolderKept, 0);
    m_layout->addSpacing(12);
    auto* label = new QLabel(T(Text::DataFolderLabel), this);
    label->setBuddy(m_folder);
    m_layout->addWidget(label);
    auto* row = new QHBoxLayout;
    m_folder->setObjectName(QStringLiteral("dataFolderEdit"));
    auto* browse = new QPushButton(QIcon::fromTheme(QStringLiteral("folder-open")), T(Text::Browse), this);
    browse->setObjectName(QStringLiteral("browseButton"));
    row->addWidget(m_folder, 1);
    row->addWidget(browse);
    m_layout->addLayout(row);
    AddNote(Text::DataFolderMade, 0);
    m_layout->addStretch();
    connect(m_folder, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_choices.dataFolder = text; });
    connect(browse, &QPushButton::clicked, this, &DataFolderPage::Browse);
}

void DataFolderPage::Activate()
{
    m_folder->setText(m_choices.dataFolder);
}

void DataFolderPage::Browse()
{
    const QString chosen =
        QFileDialog::getExistingDirectory(this, T(Text::ChooseDataFolder), m_folder->text());
    if (chosen.isEmpty())
        return;
    m_folder->setText(chosen);
    m_choices.dataFolder = chosen;
}

bool DataFolderPage::validatePage()
{
    const QString folder = NormalisedDataFolder(m_folder->text());
    if (folder.isEmpty()) {
        m_state.dialogs.ShowInfo(this, T(Text::DataFolderHeading), T(Text::DataFolderEmpty));
        return false;
    }
    m_folder->setText(folder);
    m_choices.dataFolder = folder;
    return true;
}

// --- database

DatabasePage::DatabasePage(AppState& state, SetupChoices& choices)
    : SetupPage(state, choices, "databasePage", Text::DatabaseHeading, Text::DatabaseIntro),
      m_database(new QButtonGroup(this)), m_connectString(new QPlainTextEdit(this))
{
    using Database = SetupChoices::Database;
    AddChoice(m_database, int(Database::Own), Text::OwnDatabase, "ownDatabaseRadio");
    AddChoice(m_database, int(Database::Old), Text::OldDatabase, "oldDatabaseRadio");
    AddChoice(m_database, int(Database::Custom), Text::CustomDatabase, "customDatabaseRadio");
    m_layout->addSpacing(12);
    auto* label = new QLabel(T(Text::ConnectStringLabel), this);
    label->setBuddy(m_connectString);
    m_layout->addWidget(label);
    m_connectString->setObjectName(QStringLiteral("connectStringEdit"));
    m_connectString->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_connectString->setTabChangesFocus(true);
    m_layout->addWidget(m_connectString, 1);
    connect(m_database, &QButtonGroup::idClicked, this, [this](int id) { Choose(Database(id)); });
    connect(m_connectString, &QPlainTextEdit::textChanged, this,
            [this] { m_choices.connectString = m_connectString->toPlainText().left(kConnectStringLength); });
}

// The page offers the data folder's own or old file each time it is shown, so a connect string typed
// earlier is replaced by the offer.
void DatabasePage::Activate()
{
    const DatabaseKind offered = OfferedKind(NormalisedDataFolder(m_choices.dataFolder));
    Choose(offered == DatabaseKind::Old ? SetupChoices::Database::Old : SetupChoices::Database::Own);
}

void DatabasePage::Choose(SetupChoices::Database database)
{
    m_choices.database = database;
    m_database->button(int(database))->setChecked(true);
    const bool custom = database == SetupChoices::Database::Custom;
    m_connectString->setReadOnly(!custom);
    if (!custom)
        m_connectString->setPlainText(
            FileConnectString(database == SetupChoices::Database::Old ? DatabaseKind::Old : DatabaseKind::Own,
                              NormalisedDataFolder(m_choices.dataFolder)));
}

bool DatabasePage::validatePage()
{
    m_choices.connectString = m_connectString->toPlainText().left(kConnectStringLength);
    if (m_choices.database != SetupChoices::Database::Custom ||
        KindOf(m_choices.connectString) != DatabaseKind::Custom)
        return true;
    const QString failure = TryConnectString(m_choices.connectString);
    if (failure.isEmpty())
        return true;
    m_state.dialogs.ShowError(this, T(Text::ConnectTestFailedCaption),
                              m_state.texts.Format(Text::ConnectTestFailed, {failure}));
    return false;
}

} // namespace calvetta::gui::setup
