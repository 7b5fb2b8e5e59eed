#include "gui/tabs/delete_report_page.h"

#include "gui/tabs/task_texts.h"
#include "texts/tavo_texts.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWizard>

namespace calvetta::gui {

namespace {

struct ChoiceEntry
{
    ReportDeletion deletion;
    Text text;
    const char* objectName;
};

constexpr ChoiceEntry kChoices[] = {
    {ReportDeletion::Selected, Text::DeleteSelectedChoice, "deleteSelectedChoice"},
    {ReportDeletion::SameList, Text::DeleteListChoice, "deleteListChoice"},
    {ReportDeletion::SelectedAndOlder, Text::DeleteOlderChoice, "deleteOlderChoice"},
    {ReportDeletion::All, Text::DeleteAllChoice, "deleteAllChoice"},
};

QLineEdit* ReadOnlyField(const QString& text, const char* objectName, QWidget* parent)
{
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(QLatin1String(objectName));
    field->setReadOnly(true);
    field->setCursorPosition(0);
    return field;
}

} // namespace

DeleteReportPage::DeleteReportPage(AppState& state, storage::TaskRow selected, QString listText,
                                   QWidget* parent)
    : QWizardPage(parent), m_state(state), m_selected(std::move(selected)), m_listText(std::move(listText))
{
    const storage::LanguageTexts& texts = state.texts;
    setTitle(texts[Text::DeleteReportHeader]);
    setSubTitle(texts[Text::DeleteReportIntro]);

    auto* layout = new QVBoxLayout(this);
    auto* facts = new QFormLayout;
    const QString started = m_selected.START_DATE > 0
                                ? QLocale::c().toString(QDateTime::fromSecsSinceEpoch(m_selected.START_DATE),
                                                        QStringLiteral("dd MMM yyyy HH:mm"))
                                : QString();
    facts->addRow(texts[Text::DeleteReportDateLabel], ReadOnlyField(started, "reportDateField", this));
    facts->addRow(texts[Text::DeleteReportListLabel], ReadOnlyField(m_listText, "reportListField", this));
    facts->addRow(texts[Text::DeleteReportSubjectLabel],
                  ReadOnlyField(m_selected.SUBJECT, "reportSubjectField", this));
    layout->addLayout(facts);
    layout->addSpacing(12);

    for (const ChoiceEntry& entry : kChoices) {
        auto* choice = new QRadioButton(texts[entry.text], this);
        choice->setObjectName(QLatin1String(entry.objectName));
        connect(choice, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                ChoiceChanged();
        });
        layout->addWidget(choice);
        m_choices.emplace_back(entry.deletion, choice);
    }
    layout->addSpacing(12);
    m_confirm = new QCheckBox(texts[Text::DeleteConfirmBox], this);
    m_confirm->setObjectName(QStringLiteral("confirmDeleteBox"));
    layout->addWidget(m_confirm);
    layout->addStretch(1);

    m_choices.front().second->setChecked(true);
    ChoiceChanged();
}

ReportDeletion DeleteReportPage::choice() const
{
    for (const auto& [deletion, button] : m_choices)
        if (button->isChecked())
            return deletion;
    return ReportDeletion::Selected;
}

void DeleteReportPage::ChoiceChanged()
{
    // The selected report alone needs no confirmation; every wider choice asks for it afresh.
    const bool wider = choice() != ReportDeletion::Selected;
    m_confirm->setChecked(!wider);
    m_confirm->setVisible(wider);
}

bool DeleteReportPage::validatePage()
{
    const storage::LanguageTexts& texts = m_state.texts;
    if (!m_confirm->isChecked()) {
        m_state.ShowInfo(texts[Text::DeleteNotConfirmedCaption], texts[Text::DeleteNotConfirmed]);
        return false;
    }
    const ReportDeletion deletion = choice();
    if (!m_state.database())
        return true;
    ReportsDeleted deleted;
    try {
        deleted = DeleteReports(*m_state.database(), m_state.dataFolder(), deletion, m_selected);
    } catch (const db::DatabaseError& error) {
        m_state.ShowError(texts[Text::ChangeFailedCaption],
                          texts.Format(Text::ReportsDeleteFailed, {error.message()}));
        return true;
    }
    if (!deleted.filesLeft.isEmpty())
        m_state.ShowError(texts[Text::ChangeFailedCaption],
                          texts.Format(Text::ReportFilesLeft, {deleted.filesLeft.join(QLatin1Char('\n'))}));
    // The selected report whose row was gone meanwhile: its files went, but nothing was deleted.
    if (deleted.marked.empty() && deletion == ReportDeletion::Selected)
        return true;
    switch (deletion) {
    case ReportDeletion::Selected:
        m_state.Log(texts.Format(Text::LogReportDeleted, {m_selected.SUBJECT, m_listText}));
        break;
    case ReportDeletion::SameList:
        m_state.Log(texts.Format(Text::LogListReportsDeleted, {m_listText}));
        break;
    case ReportDeletion::All:
        m_state.Log(texts[Text::LogAllReportsDeleted]);
        break;
    case ReportDeletion::SelectedAndOlder:
        m_state.Log(texts.Format(Text::LogOlderReportsDeleted, {m_selected.SUBJECT, m_listText}));
        break;
    }
    return true;
}

bool RunDeleteReportWizard(AppState& state, const QString& taskId, QWidget* parent)
{
    storage::TaskRow selected;
    selected.TASKID = taskId;
    QString listText;
    if (const auto task = state.database() ? ReadTask(*state.database(), taskId) : std::nullopt) {
        selected = *task;
        listText = ListText(state.lists, task->LISTID);
    }
    QWizard wizard(parent);
    wizard.setObjectName(QStringLiteral("deleteReportWizard"));
    wizard.setWindowTitle(kProductName);
    wizard.setWizardStyle(QWizard::ModernStyle);
    wizard.setOptions(QWizard::NoBackButtonOnStartPage | QWizard::NoBackButtonOnLastPage);
    wizard.setPixmap(QWizard::LogoPixmap, QIcon::fromTheme(QStringLiteral("edit-delete")).pixmap(48, 48));
    auto* page = new DeleteReportPage(state, std::move(selected), listText, &wizard);
    page->setObjectName(QStringLiteral("deleteReportPage"));
    wizard.addPage(page);
    return wizard.exec() == QDialog::Accepted;
}

} // namespace calvetta::gui
