#include "wizard/pages/linked_summary_page.h"

#include "platform/database/connect_string.h"
#include "widgets/fonts.h"
#include "wizard/pages/page_fields.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace calvetta::wizard {

namespace {

constexpr int kSourceLines = 3;

} // namespace

Wizard11::Wizard11(WizardRun& run, NewListData& data)
    : WizardPage(run, "linkedSummaryPage", Text::LinkedSummaryHeading), m_data(data),
      m_source(new QPlainTextEdit(this)), m_status(new QLabel(this)), m_finish(*this, run, *m_status)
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
    return m_finish.Finish(
        T(Text::CreatingLinkedList),
        [settings = m_run.localSettingsPath, servers = m_data.servers, draft = m_data.draft] {
            return FinishList(settings, servers, draft);
        },
        [this](const CreationOutcome& outcome) {
            m_data.createdListId = outcome.listId;
            m_data.createdMemberTable = outcome.memberTable;
        });
}

} // namespace calvetta::wizard
