#include "wizard/pages/regular_summary_page.h"

#include "wizard/list_creation.h"
#include "wizard/pages/page_fields.h"
#include "wizard/pages/whats_next_dialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QWizard>

namespace calvetta::wizard {

namespace {

struct SummaryValue
{
    Text label;
    const char* name;
    QString (*value)(const NewListData&, const storage::LanguageTexts&);
};

const SummaryValue kSummary[] = {
    {Text::SummaryListName, "listNameValue", [](auto& data, auto&) { return data.draft.name; }},
    {Text::SummaryListDescription, "descriptionValue",
     [](auto& data, auto&) { return data.draft.description; }},
    // As the row will keep it.
    {Text::SummaryEmailAddress, "addressValue",
     [](auto& data, auto&) { return data.draft.address.trimmed().toLower(); }},
    {Text::SummaryFriendlyName, "friendlyNameValue",
     [](auto& data, auto&) { return data.draft.friendlyName; }},
    {Text::SummaryForwardAddress, "forwardAddressValue",
     [](auto& data, auto&) { return data.draft.forwardAddress; }},
    {Text::SummaryPopServer, "incomingServerValue",
     [](auto& data, auto&) { return data.servers.incoming.server; }},
    {Text::SummarySmtpServer, "outgoingServerValue",
     [](auto& data, auto&) { return data.servers.outgoing.server; }},
    {Text::SummaryAuthentication, "authenticationValue",
     [](auto& data, auto& texts) { return AuthenticationName(data.servers.outgoing.mode, texts); }},
};

} // namespace

QString AuthenticationName(storage::SmtpMode mode, const storage::LanguageTexts& texts)
{
    switch (mode) {
    case storage::SmtpMode::Login:
        return QStringLiteral("SMTP AUTH");
    case storage::SmtpMode::PopBeforeSmtp:
        return QStringLiteral("POP before SMTP");
    case storage::SmtpMode::Ssl:
        return QStringLiteral("SSL");
    case storage::SmtpMode::StartTls:
        return QStringLiteral("StartTLS");
    case storage::SmtpMode::PickupFolder:
        return texts[storage::Text::SmtpModePickupFolder];
    }
    return {};
}

Wizard5::Wizard5(WizardRun& run, NewListData& data)
    : WizardPage(run, "regularSummaryPage", Text::RegularSummaryHeading), m_data(data), m_status(new QLabel),
      m_finish(*this, run, *m_status)
{
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    for (const SummaryValue& each : kSummary) {
        auto* value = new QLineEdit;
        value->setObjectName(QLatin1String(each.name));
        value->setReadOnly(true);
        form->addRow(T(each.label), value);
        m_values.push_back(value);
    }
    Body()->addLayout(form);
    Body()->addStretch();

    Body()->addWidget(PageText(this, T(Text::SummaryFinishHint)));
    m_status->setObjectName(QStringLiteral("creationStatus"));
    m_status->hide();
    Body()->addWidget(m_status);
}

void Wizard5::Activate()
{
    for (std::size_t index = 0; index < m_values.size(); ++index)
        m_values[index]->setText(kSummary[index].value(m_data, m_run.texts));
}

bool Wizard5::validatePage()
{
    return m_finish.Finish(
        T(Text::SummaryCreating),
        [settings = m_run.localSettingsPath, servers = m_data.servers, draft = m_data.draft] {
            return FinishList(settings, servers, draft);
        },
        [this](const CreationOutcome& outcome) { Created(outcome); });
}

// The sheet closes after this; the offer is made while it is hidden.
void Wizard5::Created(const CreationOutcome& outcome)
{
    m_data.createdListId = outcome.listId;
    m_data.createdMemberTable = outcome.memberTable;
    if (ShowsWhatsNext(m_run.localSettingsPath)) {
        wizard()->hide();
        OfferNextStep();
    }
}

void Wizard5::OfferNextStep()
{
    WhatsNext offer(m_run);
    offer.exec();
    const std::optional<ProgramStart> start =
        NextStepProgram(offer.choice(), m_run.programFolder, m_data.createdListId, m_data.createdMemberTable);
    // The list exists whatever the program does; a program that does not start is left unsaid.
    if (start)
        startProgram(*start);
}

} // namespace calvetta::wizard
