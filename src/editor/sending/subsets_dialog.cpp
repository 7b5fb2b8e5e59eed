#include "editor/sending/subsets_dialog.h"

#include "editor/subset_members.h"
#include "texts/editor_texts.h"
#include "widgets/static_header.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvetta::editor {

namespace {

constexpr std::int32_t kOutsideTable = 1; // EXTTYPE of a linked list

// The member viewer, a program of its own beside the editor.
const QString kMemberViewer = QStringLiteral("quilbo");

} // namespace

SubsetsDialog::SubsetsDialog(EditorContext& context, const storage::CListRecord& list, const QString& start,
                             db::Connection* database, QWidget* parent)
    : QDialog(parent), m_context(context), m_list(list), m_database(database),
      m_linked(list.ext.kind == kOutsideTable), m_condition(start)
{
    const storage::LanguageTexts& texts = context.texts;
    setObjectName(QStringLiteral("subsetsDialog"));
    setWindowTitle(texts[Text::SubsetsCaption]);

    auto* rows = new QGridLayout;
    const Text columns[] = {Text::SubsetsField, Text::SubsetsOperator, Text::SubsetsValue};
    for (int column = 0; column < 3; ++column)
        rows->addWidget(new QLabel(texts[columns[column]], this), 0, column);
    const QStringList fields = SubsetFieldEntries(list);
    for (int row = 0; row < 2; ++row) {
        AddRowControls(row, fields);
        rows->addWidget(m_rows[row].field, row + 1, 0);
        rows->addWidget(m_rows[row].op, row + 1, 1);
        rows->addWidget(m_rows[row].value, row + 1, 2);
    }
    rows->setColumnStretch(2, 1);
    m_newOnly = new QCheckBox(texts[Text::SubsetsNewOnly], this);
    m_newOnly->setObjectName(QStringLiteral("newOnlyCheck"));
    m_showMembers = new QPushButton(texts[Text::SubsetsShowMembers], this);
    m_showMembers->setObjectName(QStringLiteral("showMembersButton"));
    m_showMembers->setAutoDefault(false);
    m_memberCount = new QLabel(this);
    m_memberCount->setObjectName(QStringLiteral("memberCountLabel"));
    auto* standardLine = new QHBoxLayout;
    standardLine->addWidget(m_newOnly);
    standardLine->addStretch(1);
    standardLine->addWidget(m_memberCount);
    standardLine->addWidget(m_showMembers);

    auto* hint = new QLabel(m_linked ? LinkedFieldHint(list, texts[Text::SubsetsLinkedHint])
                                     : texts[Text::SubsetsStandardHint],
                            this);
    hint->setObjectName(QStringLiteral("fieldHintLabel"));
    hint->setWordWrap(true);
    hint->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* prefix = new QLabel(SubsetPrefix(list), this);
    prefix->setObjectName(QStringLiteral("prefixLabel"));
    m_conditionEdit = new QLineEdit(start, this);
    m_conditionEdit->setObjectName(QStringLiteral("conditionEdit"));
    m_conditionEdit->setReadOnly(!m_linked);
    m_conditionEdit->setCursorPosition(0);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(texts[Text::SubsetsOk], QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    auto* cancel = buttons->addButton(texts[Text::SubsetsCancel], QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* help = buttons->addButton(texts[Text::SubsetsHelp], QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("helpButton"));
    connect(ok, &QPushButton::clicked, this, &SubsetsDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this,
            [this] { m_context.OpenAddress(m_context.texts[Text::SubsetsHelpAddress], this); });

    auto* layout = new QVBoxLayout(this);
    auto* standardHeader = new widgets::StaticHeader(texts[Text::SubsetsStandardHeader], this);
    layout->addWidget(standardHeader);
    layout->addLayout(rows);
    layout->addLayout(standardLine);
    layout->addSpacing(8);
    auto* linkedHeader = new widgets::StaticHeader(texts[Text::SubsetsLinkedHeader], this);
    layout->addWidget(linkedHeader);
    layout->addWidget(hint);
    layout->addSpacing(8);
    auto* whereHeader = new widgets::StaticHeader(texts[Text::SubsetsWhereHeader], this);
    layout->addWidget(whereHeader);
    layout->addWidget(prefix);
    layout->addWidget(m_conditionEdit);
    layout->addStretch(1);
    layout->addWidget(buttons);
    for (QWidget* child : findChildren<QWidget*>())
        if (!qobject_cast<widgets::StaticHeader*>(child))
            child->setFont(context.fonts.dialog);
    setMinimumWidth(fontMetrics().averageCharWidth() * 90);

    // A linked list's members lie outside: its condition is typed, and the viewer cannot show them.
    for (const RowControls& row : m_rows)
        for (QWidget* control : std::initializer_list<QWidget*>{row.field, row.op, row.value})
            control->setEnabled(!m_linked);
    m_newOnly->setEnabled(!m_linked);
    m_showMembers->setEnabled(!m_linked);
    m_newOnly->setChecked(StartsWithNewOnly(start));
    connect(m_newOnly, &QCheckBox::toggled, this, &SubsetsDialog::Rebuild);
    connect(m_showMembers, &QPushButton::clicked, this, &SubsetsDialog::ShowMembers);
    if (!m_linked)
        ShowMemberCount();
}

void SubsetsDialog::AddRowControls(int row, const QStringList& fields)
{
    RowControls& controls = m_rows[row];
    controls.field = new QComboBox(this);
    controls.field->setObjectName(QStringLiteral("field%1Box").arg(row + 1));
    controls.field->addItems(fields); // sorted already, the no-field entry first
    controls.op = new QComboBox(this);
    controls.op->setObjectName(QStringLiteral("operator%1Box").arg(row + 1));
    for (const OperatorEntry& entry : kSubsetOperators)
        controls.op->addItem(QString::fromUtf8(entry.entry));
    controls.value = new QLineEdit(this);
    controls.value->setObjectName(QStringLiteral("value%1Edit").arg(row + 1));
    connect(controls.field, &QComboBox::currentIndexChanged, this, &SubsetsDialog::Rebuild);
    connect(controls.op, &QComboBox::currentIndexChanged, this, &SubsetsDialog::Rebuild);
    QLineEdit* value = controls.value;
    connect(value, &QLineEdit::textEdited, this, [this, value] { ValueEdited(value); });
}

void SubsetsDialog::ValueEdited(QLineEdit* value)
{
    const QString clean = CleanSubsetValue(value->text());
    if (clean != value->text()) {
        const int cursor = value->cursorPosition() - (value->text().size() - clean.size());
        value->setText(clean);
        value->setCursorPosition(std::max(0, cursor));
    }
    Rebuild();
}

void SubsetsDialog::Rebuild()
{
    if (m_linked)
        return;
    SubsetRows rows;
    rows.newOnly = m_newOnly->isChecked();
    for (int i = 0; i < 2; ++i) {
        rows.rows[i].field = m_rows[i].field->currentText();
        rows.rows[i].op = OperatorOfEntry(m_rows[i].op->currentText()).value_or(SubsetOperator::Equals);
        rows.rows[i].value = m_rows[i].value->text();
    }
    // The whole condition is made afresh: the one the dialog opened with goes at the first change.
    m_condition = BuildCondition(rows);
    m_conditionEdit->setText(m_condition);
    m_conditionEdit->setCursorPosition(0);
    ShowMemberCount();
}

void SubsetsDialog::ShowMemberCount()
{
    if (!m_database) {
        m_memberCount->hide();
        return;
    }
    const auto count = CountSubsetMembers(*m_database, m_list, m_condition);
    if (const auto* members = std::get_if<qint64>(&count))
        m_memberCount->setText(m_context.texts.Format(Text::SubsetsMemberCount, {QString::number(*members)}));
    else
        m_memberCount->setText(m_context.texts.Format(Text::SubsetsNotCounted,
                                                      {std::get<Reason>(count).Worded(m_context.texts)}));
}

void SubsetsDialog::ShowMembers()
{
    const QString selection = m_list.memberTable + QStringLiteral("***") + m_condition;
    m_context.StartProcess(kMemberViewer, {QStringLiteral("-TAB0"), selection}, this);
}

void SubsetsDialog::accept()
{
    if (m_linked)
        m_condition = m_conditionEdit->text();
    QDialog::accept();
}

} // namespace calvetta::editor
