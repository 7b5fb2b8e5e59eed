#include "wizard/pages/linked_summary_page.h"

#include "platform/database/connect_string.h"
#include "widgets/fonts.h"
#include "wizard/list_creation.h"
#include "wizard/pages/page_fields.h"
#include "wizard/pages/page_worker.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWizard>

namespace calvetta::wizard {

namespace {

constexpr int kSourceLines = 3;

} // namespace

Wizard11::Wizard11(WizardRun& run, NewListData& data)
    : WizardPage(run, "linkedSummaryPage", Text::LinkedSummaryHeading), m_data(data),
      m_source(new QPlainTextEdit(this)), m_status(new QLabel(this))
{
    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    Body()->addLayout(form);
    const auto field = [&](Text label, QWidget* edit) {
        auto* caption = new QLabel(T(label), this);
        caption->setBuddy(edit);
        form->addRow(caption, edit);
    };
    const auto line = [&](Text label, const char* objectName) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(objectName));
        edit->setReadOnly(true);
        edit->setFont(widgets::RoleFont(widgets::FontRole::Text));
        field(label, edit);
        return edit;
    };
    m_name = line(Text::LinkedSummaryListName, "summaryNameEdit");
    m_description = line(Text::LinkedSummaryDescription, "summaryDescriptionEdit");
    m_source->setObjectName(QStringLiteral("summarySourceEdit"));
    m_source->setReadOnly(true);
    m_source->setFont(widgets::RoleFont(widgets::FontRole::Text));
    m_source->setFixedHeight(m_source->fontMetrics().lineSpacing() * kSourceLines +
                             2 * (m_source->frameWidth() + int(m_source->document()->documentMargin())));
    field(Text::LinkedSummarySource, m_source);
    m_table = line(Text::LinkedSummaryTable, "summaryTableEdit");

    Body()->addSpacing(SectionGap(this));
    Body()->addWidget(PageText(this, T(Text::LinkedSummaryFinishHint)));
    Body()->addStretch();

    m_status->setObjectName(QStringLiteral("summaryStatusLabel"));
    m_status->hide();
    Body()->addWidget(m_status);
}

void Wizard11::Activate()
{
    m_name->setText(m_data.draft.name);
    m_description->setText(m_data.draft.description);
    // A connect string may carry a password, which a summary has no need to show.
    m_source->setPlainText(db::MaskPassword(m_data.draft.sourcePath));
    m_table->setText(m_data.draft.table);
}

bool Wizard11::validatePage()
{
    if (m_created)
        return true;
    CreateThenClose();
    return false;
}

void Wizard11::CreateThenClose()
{
    const QString localSettings = m_run.localSettingsPath;
    const WizardContext servers = m_data.servers;
    const ListDraft draft = m_data.draft;
    RunOnWorker<CreationOutcome>(
        *this, *m_status, T(Text::CreatingLinkedList),
        [localSettings, servers, draft] { return FinishList(localSettings, servers, draft); },
        [this](const WorkerResult<CreationOutcome>& result) {
            CreationOutcome outcome = result.value.value_or(CreationOutcome{});
            if (!result.value) {
                outcome.refusal = Refusal::DatabaseNotOpened;
                outcome.detail = result.error;
            }
            if (!outcome.created()) {
                const RefusalMessage message = DescribeRefusal(outcome, m_run.texts);
                m_run.dialogs.ShowError(this, message.caption, message.text);
                return;
            }
            m_data.createdListId = outcome.listId;
            m_data.createdMemberTable = outcome.memberTable;
            m_created = true;
            wizard()->accept();
        });
}

} // namespace calvetta::wizard
