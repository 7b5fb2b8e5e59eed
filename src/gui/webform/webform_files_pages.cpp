// The pages about files: the page and its script, the options that Finish writes them with, and the
// summary of what was written.
#include "gui/settings/property_sheet.h"
#include "gui/webform/page_rewrite.h"
#include "gui/webform/webform_pages.h"
#include "gui/webform/webform_writer.h"
#include "widgets/file_dialogs.h"

#include <QButtonGroup>
#include <QDate>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace calvetta::gui {

namespace {

// The shortest script name that can end in ".php" and still have a name before it.
constexpr qsizetype kShortestScriptName = 5;
constexpr qsizetype kShortestResultAddress = 5;
constexpr qsizetype kShortestHttpAddress = 15;
constexpr qsizetype kShortestHttpsAddress = 16;
constexpr int kSmallestInput = 5, kLargestInput = 100;

QLineEdit* ReadOnlyEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    return edit;
}

QLabel* Heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

} // namespace

bool ResultAddressPasses(const QString& address)
{
    const qsizetype length = address.size();
    return length >= kShortestResultAddress &&
           (!address.contains(QStringLiteral("http:")) || length >= kShortestHttpAddress) &&
           (!address.contains(QStringLiteral("https:")) || length >= kShortestHttpsAddress);
}

Webform3::Webform3(AppState& state, WebformState& form, const QString& scriptName)
    : WebformPage(state, form, "webformFilesPage", Text::WebformFilesTitle),
      m_pagePath(ReadOnlyEdit(this, "pagePathEdit")), m_scriptName(new QLineEdit(scriptName, this))
{
    AddNote(Text::WebformPageNote);
    AddNote(Text::WebformPageEncodingNote);
    auto* pageRow = new QGridLayout;
    auto* pageLabel = new QLabel(T(Text::WebformPageLabel), this);
    pageLabel->setBuddy(m_pagePath);
    auto* select = new QPushButton(T(Text::WebformSelectFile), this);
    select->setObjectName(QStringLiteral("selectFileButton"));
    pageRow->addWidget(pageLabel, 0, 0);
    pageRow->addWidget(m_pagePath, 0, 1);
    pageRow->addWidget(select, 0, 2);
    m_layout->addLayout(pageRow);
    m_layout->addSpacing(16);

    m_layout->addWidget(Heading(T(Text::WebformScriptHeading), this));
    AddNote(Text::WebformScriptNote);
    auto* scriptRow = new QGridLayout;
    m_scriptName->setObjectName(QStringLiteral("scriptNameEdit"));
    auto* scriptLabel = new QLabel(T(Text::WebformScriptLabel), this);
    scriptLabel->setBuddy(m_scriptName);
    scriptRow->addWidget(scriptLabel, 0, 0);
    scriptRow->addWidget(m_scriptName, 0, 1);
    scriptRow->setColumnStretch(1, 1);
    m_layout->addLayout(scriptRow);
    AddNote(Text::WebformScriptNameNote);
    m_layout->addStretch(1);

    connect(select, &QPushButton::clicked, this, &Webform3::SelectFile);
    connect(m_scriptName, &QLineEdit::textChanged, this, &QWizardPage::completeChanged);
}

void Webform3::Activate()
{
    Q_EMIT completeChanged();
}

bool Webform3::isComplete() const
{
    const QString name = m_scriptName->text();
    return !m_pagePath->text().isEmpty() && name.size() >= kShortestScriptName &&
           name.contains(QStringLiteral(".php"));
}

void Webform3::SelectFile()
{
    const QString chosen = m_state.files->OpenFile(this, T(Text::WebformFilesTitle),
                                                   QStringLiteral("HTML Pages (*.html *.htm);;All Files (*)"),
                                                   m_form.pageFolder);
    if (chosen.isEmpty())
        return;
    const QFileInfo page(chosen);
    m_form.pageFolder = page.absolutePath() + u'/';
    m_form.backupPath = m_form.pageFolder + u'_' + page.fileName();
    m_pagePath->setText(AcceptPage(chosen) ? chosen : QString());
    m_form.pagePath = m_pagePath->text();
    Q_EMIT completeChanged();
}

bool Webform3::AcceptPage(const QString& path)
{
    switch (CheckFormPage(path)) {
    case PageCheck::Accepted:
        return true;
    case PageCheck::Unreadable:
        m_state.dialogs.ShowInfo(window(), T(Text::WebformPageUnreadableCaption),
                                 T(Text::WebformPageUnreadable));
        return false;
    case PageCheck::NoPlaceholder:
        m_state.dialogs.ShowInfo(window(), T(Text::WebformNoPlaceholderCaption),
                                 T(Text::WebformNoPlaceholder));
        return false;
    }
    return false;
}

bool Webform3::validatePage()
{
    m_form.scriptName = m_scriptName->text();
    m_form.scriptPath = m_form.pageFolder + m_form.scriptName;
    return true;
}

Webform5::Webform5(AppState& state, WebformState& form, const storage::CListRecord& list)
    : WebformPage(state, form, "webformOptionsPage", Text::WebformOptionsTitle), m_list(list),
      m_layouts(new QButtonGroup(this))
{
    AddNote(Text::WebformResultNote);
    m_result = new QLineEdit(this);
    m_result->setObjectName(QStringLiteral("resultAddressEdit"));
    m_layout->addWidget(m_result);
    AddNote(Text::WebformResultExample);
    m_layout->addSpacing(16);

    m_layout->addWidget(Heading(T(Text::WebformLayoutHeading), this));
    const std::pair<Text, const char*> layouts[] = {{Text::WebformTableLayout, "tableLayoutChoice"},
                                                    {Text::WebformStackedLayout, "stackedLayoutChoice"}};
    for (int id = 0; id < 2; ++id) {
        auto* choice = new QRadioButton(T(layouts[id].first), this);
        choice->setObjectName(QLatin1String(layouts[id].second));
        m_layouts->addButton(choice, id);
        m_layout->addWidget(choice);
    }
    auto* grid = new QGridLayout;
    m_inputSize = AddEdit(grid, 0, Text::WebformInputSizeLabel, "inputSizeEdit");
    AcceptDigitsOnly(m_inputSize);
    m_fontFamily = AddEdit(grid, 1, Text::WebformFontFamilyLabel, "fontFamilyEdit");
    m_fontSize = AddEdit(grid, 2, Text::WebformFontSizeLabel, "fontSizeEdit");
    grid->setColumnStretch(2, 1);
    m_layout->addLayout(grid);
    m_layout->addStretch(1);

    // Each run of the wizard starts from the same choices, and they stay as typed when the
    // administrator goes back and comes here again.
    const WebformState fresh;
    m_result->setText(fresh.resultAddress);
    m_layouts->button(fresh.layout == FormLayout::Table ? 0 : 1)->setChecked(true);
    m_inputSize->setText(QString::number(fresh.inputSize));
    m_fontFamily->setText(fresh.fontFamily);
    m_fontSize->setText(fresh.fontSize);

    // Finish writes the files here; the summary after it cannot go back to an earlier choice.
    setCommitPage(true);
    setButtonText(QWizard::CommitButton, T(Text::WizardFinish));
    connect(m_result, &QLineEdit::textChanged, this, &QWizardPage::completeChanged);
    connect(m_result, &QLineEdit::editingFinished, this,
            [this] { m_result->setText(m_result->text().trimmed()); });
}

bool Webform5::isComplete() const
{
    return ResultAddressPasses(m_result->text().trimmed());
}

bool Webform5::validatePage()
{
    m_result->setText(m_result->text().trimmed());
    if (!CheckNumber(m_state, m_inputSize, kSmallestInput, kLargestInput))
        return false;
    m_form.resultAddress = m_result->text();
    m_form.layout = m_layouts->checkedId() == 0 ? FormLayout::Table : FormLayout::Stacked;
    m_form.inputSize = m_inputSize->text().toInt();
    m_form.fontFamily = m_fontFamily->text();
    m_form.fontSize = m_fontSize->text();

    const WebformOutcome outcome =
        WriteWebform(m_form, m_list, CreditLinksOf(m_state.texts, QDate::currentDate()));
    TellOutcome(outcome);
    return outcome == WebformOutcome::Written;
}

void Webform5::TellOutcome(WebformOutcome outcome)
{
    // The boxes of a failed step: the file that failed is the text.
    struct Failure
    {
        WebformOutcome outcome;
        const char* caption;
        const QString* path;
    };
    const Failure failures[] = {
        {WebformOutcome::PageUnreadable, "Error: Could not open file (READ)", &m_form.pagePath},
        {WebformOutcome::ScriptUnwritable, "Error: Could not open file (WRITE)", &m_form.scriptPath},
        {WebformOutcome::BackupFailed, "Error: Could not create backup file", &m_form.backupPath},
        {WebformOutcome::PageUnwritable, "Error: Could not open file (WRITE)", &m_form.pagePath},
    };
    if (outcome == WebformOutcome::NoPlaceholder)
        m_state.dialogs.ShowInfo(window(), T(Text::WebformNoPlaceholderCaption),
                                 T(Text::WebformNoPlaceholder));
    for (const Failure& failure : failures)
        if (failure.outcome == outcome)
            m_state.dialogs.ShowError(window(), QLatin1String(failure.caption), *failure.path);
}

Webform6::Webform6(AppState& state, WebformState& form)
    : WebformPage(state, form, "webformSummaryPage", Text::WebformSummaryTitle),
      m_page(ReadOnlyEdit(this, "writtenPageEdit")), m_script(ReadOnlyEdit(this, "writtenScriptEdit")),
      m_backup(ReadOnlyEdit(this, "backupPathEdit"))
{
    // One grid, so that the three paths line up under their notes.
    auto* grid = new QGridLayout;
    const struct
    {
        std::optional<Text> note;
        Text label;
        QLineEdit* path;
    } rows[] = {
        {Text::WebformWrittenNote, Text::WebformWrittenPageLabel, m_page},
        {std::nullopt, Text::WebformWrittenScriptLabel, m_script},
        {Text::WebformBackupNote, Text::WebformBackupLabel, m_backup},
    };
    int row = 0;
    for (const auto& entry : rows) {
        if (entry.note) {
            if (row > 0)
                grid->setRowMinimumHeight(row++, 16);
            auto* note = new QLabel(T(*entry.note), this);
            note->setWordWrap(true);
            grid->addWidget(note, row++, 0, 1, 2);
        }
        grid->addWidget(new QLabel(T(entry.label), this), row, 0);
        grid->addWidget(entry.path, row++, 1);
    }
    m_layout->addLayout(grid);
    m_layout->addStretch(1);
}

void Webform6::Activate()
{
    m_page->setText(m_form.pagePath);
    m_script->setText(m_form.scriptPath);
    m_backup->setText(m_form.backupPath);
}

} // namespace calvetta::gui
