#include "wizard/pages/client_options_page.h"

#include "widgets/fonts.h"
#include "wizard/pages/page_fields.h"

#include <QCheckBox>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace calvetta::wizard {

namespace {

struct Option
{
    Text caption;
    Text hint;
    const char* name;
    bool ClientDraft::*value;
};

constexpr Option kOptions[] = {
    {Text::ClientAccountEnabled, Text::ClientEnabledHint, "enabledCheck", &ClientDraft::enabled},
    {Text::ClientSendConfirmation, Text::ClientSendConfirmationHint, "confirmationCheck",
     &ClientDraft::sendConfirmation},
    {Text::ClientSendReport, Text::ClientSendReportHint, "reportCheck", &ClientDraft::sendReport},
};

} // namespace

UserAdd3::UserAdd3(WizardRun& run, ClientDraft& draft)
    : WizardPage(run, "clientOptionsPage", Text::ClientOptionsHeading), m_draft(draft), m_status(new QLabel),
      m_finish(*this, run, *m_status)
{
    SetHelp(Text::ClientHelp, Text::ClientHelpAddress);
    for (const Option& option : kOptions) {
        auto* check = new QCheckBox(T(option.caption));
        check->setObjectName(QLatin1String(option.name));
        check->setFont(widgets::RoleFont(widgets::FontRole::SubHeader));
        Body()->addWidget(check);
        QLabel* hint = PageHint(this, T(option.hint));
        // Under the box's text, not under the box.
        hint->setIndent(style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                        style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing));
        Body()->addWidget(hint);
        Body()->addSpacing(SectionGap(this) / 2);
        connect(check, &QCheckBox::toggled, this,
                [this, value = option.value](bool on) { m_draft.*value = on; });
        m_checks.push_back(check);
    }
    Body()->addStretch();
    m_status->setObjectName(QStringLiteral("creationStatus"));
    m_status->hide();
    Body()->addWidget(m_status);
}

void UserAdd3::Activate()
{
    for (std::size_t index = 0; index < m_checks.size(); ++index)
        m_checks[index]->setChecked(m_draft.*kOptions[index].value);
}

bool UserAdd3::validatePage()
{
    return m_finish.Finish(T(Text::ClientCreating), [settings = m_run.localSettingsPath, draft = m_draft] {
        return FinishClientAccount(settings, draft);
    });
}

} // namespace calvetta::wizard
