#include "wizard/pages/client_list_page.h"

#include "wizard/pages/page_fields.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvetta::wizard {

UserAdd1::UserAdd1(WizardRun& run, ClientDraft& draft)
    : WizardPage(run, "clientListPage", Text::ClientPageHeading), m_draft(draft), m_listCombo(new QComboBox),
      m_nameEdit(new QLineEdit), m_emailEdit(new QLineEdit), m_descriptionEdit(new QLineEdit),
      m_status(new QLabel), m_retry(new QPushButton(T(Text::ClientListsRetry)))
{
    SetHelp(Text::ClientHelp, Text::ClientHelpAddress);
    QVBoxLayout* body = Body();
    body->addWidget(PageText(this, T(Text::ClientIntro)));
    body->addSpacing(SectionGap(this));

    m_listCombo->setObjectName(QStringLiteral("listCombo"));
    m_nameEdit->setObjectName(QStringLiteral("clientNameEdit"));
    m_emailEdit->setObjectName(QStringLiteral("clientEmailEdit"));
    m_descriptionEdit->setObjectName(QStringLiteral("clientDescriptionEdit"));
    AddField(body, T(Text::ClientListLabel), m_listCombo,
             T(Text::ClientListHint) + QLatin1Char(' ') + T(Text::ClientListNote));
    AddField(body, T(Text::ClientNameLabel), m_nameEdit, T(Text::ClientNameHint));
    AddField(body, T(Text::ClientEmailLabel), m_emailEdit, T(Text::ClientEmailHint));
    AddField(body, T(Text::ClientDescriptionLabel), m_descriptionEdit, T(Text::ClientDescriptionHint));
    body->addStretch();

    // Shown only while the lists could not be read.
    auto* trouble = new QHBoxLayout;
    m_status->setObjectName(QStringLiteral("listsStatus"));
    m_status->setWordWrap(true);
    m_retry->setObjectName(QStringLiteral("retryButton"));
    m_retry->setAutoDefault(false);
    m_retry->hide();
    trouble->addWidget(m_status, 1);
    trouble->addWidget(m_retry, 0, Qt::AlignTop);
    body->addLayout(trouble);

    connect(m_listCombo, &QComboBox::currentIndexChanged, this, &UserAdd1::ChooseList);
    connect(m_nameEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_draft.name = text;
        UpdateButtons();
    });
    connect(m_emailEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_draft.email = text;
        UpdateButtons();
    });
    connect(m_descriptionEdit, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_draft.description = text; });
    connect(m_retry, &QPushButton::clicked, this, &UserAdd1::LoadLists);
}

void UserAdd1::Activate()
{
    m_nameEdit->setText(m_draft.name);
    m_emailEdit->setText(m_draft.email);
    m_descriptionEdit->setText(m_draft.description);
    LoadLists();
}

bool UserAdd1::Complete() const
{
    return m_draft.Complete();
}

void UserAdd1::LoadLists()
{
    m_retry->hide();
    m_status->setText(T(Text::ClientListsReading));
    m_status->show();
    SetBusy(true);
    struct Loaded
    {
        CreationOutcome outcome;
        std::vector<ListChoice> choices;
    };
    auto loaded = std::make_shared<Loaded>();
    const bool started = Task().Start(
        [loaded, settings = m_run.localSettingsPath](const std::atomic_bool&) {
            // A row that cannot be read (a lost connection, a value too long for its column) ends the
            // reading; the page says so as it says that the table could not be read.
            try {
                if (const auto connection = OpenDatabaseLink(settings, loaded->outcome))
                    loaded->choices = LoadListChoices(*connection, settings);
            } catch (const db::DatabaseError& error) {
                loaded->outcome.refusal = Refusal::TableNotOpened;
                loaded->outcome.detail = error.message();
                loaded->choices.clear();
            }
        },
        [this, loaded] {
            SetBusy(false);
            if (loaded->outcome.refusal != Refusal::None)
                ShowNotRead(loaded->outcome);
            else
                ShowLists(std::move(loaded->choices));
        });
    if (!started) {
        SetBusy(false);
        m_status->hide();
        TellNoWorker(T(Text::ClientSheetTitle));
    }
}

void UserAdd1::ShowLists(std::vector<ListChoice> choices)
{
    m_status->hide();
    m_choices = std::move(choices);
    {
        const QSignalBlocker quiet(m_listCombo);
        m_listCombo->clear();
        for (const ListChoice& choice : m_choices)
            m_listCombo->addItem(choice.name);
        // No list is taken for the user: the combo shows nothing until one is picked.
        m_listCombo->setCurrentIndex(ChoiceIndexOf(m_choices, {m_draft.listId, m_draft.listName}));
    }
    ChooseList(m_listCombo->currentIndex());
}

void UserAdd1::ChooseList(int index)
{
    const bool chosen = index >= 0 && index < static_cast<int>(m_choices.size());
    m_draft.listId = chosen ? m_choices[index].listId : QString();
    m_draft.listName = chosen ? m_choices[index].name : QString();
    UpdateButtons();
}

void UserAdd1::ShowNotRead(const CreationOutcome& outcome)
{
    {
        const QSignalBlocker quiet(m_listCombo);
        m_listCombo->clear();
    }
    m_choices.clear();
    // The chosen name stays, so that the list is chosen again once the lists can be read.
    m_draft.listId.clear();
    m_status->setText(T(Text::ClientListsNotRead));
    m_retry->show();
    UpdateButtons();
    const RefusalMessage message = DescribeRefusal(outcome, m_run.texts);
    m_run.dialogs.ShowError(this, message.caption, message.text);
}

} // namespace calvetta::wizard
