#include "gui/settings/returned_mail_patterns.h"

#include "gui/shell/app_state.h"
#include "texts/tavo_texts.h"
#include "widgets/fonts.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

namespace calvetta::gui {

namespace {

constexpr int kColumns = 4;
constexpr int kRows = 5;
// Room for the longest default pattern, "MAIL SYSTEM ERROR", and a little more.
constexpr int kFieldCharacters = 22;
// Between the sender and the subject block, and above the buttons.
constexpr int kBlockSpacing = 12;

// The service compares the patterns with the upper-cased sender and subject, so a pattern holding a
// lower-case letter could never match: the fields turn every letter typed into upper case.
class UpperCase : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

QLabel* BlockLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(widgets::RoleFont(widgets::FontRole::SubHeader));
    return label;
}

// One block of twenty fields, five to a column, filled column by column.
QGridLayout* PatternBlock(std::array<QLineEdit*, storage::kReturnedPatternCount>& fields,
                          const std::array<QString, storage::kReturnedPatternCount>& patterns,
                          const QString& namePrefix, QWidget* parent)
{
    auto* grid = new QGridLayout;
    for (int i = 0; i < kColumns * kRows; ++i) {
        auto* field = new QLineEdit(patterns[i].toUpper(), parent);
        field->setObjectName(namePrefix + QString::number(i));
        field->setFont(widgets::RoleFont(widgets::FontRole::Field));
        field->setMinimumWidth(field->fontMetrics().averageCharWidth() * kFieldCharacters);
        field->setValidator(new UpperCase(field));
        field->setCursorPosition(0);
        fields[i] = field;
        grid->addWidget(field, i % kRows, i / kRows);
    }
    return grid;
}

} // namespace

CustomizeDetection::CustomizeDetection(AppState& state, QWidget* parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("customizeDetectionDialog"));
    setWindowTitle(state.texts[Text::PatternsCaption]);
    const storage::ProgramSettings& settings = state.settings;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BlockLabel(state.texts[Text::SenderPatternsLabel], this));
    layout->addLayout(PatternBlock(m_senders, settings.returnedFrom, QStringLiteral("senderEdit"), this));
    layout->addSpacing(kBlockSpacing);
    layout->addWidget(BlockLabel(state.texts[Text::SubjectPatternsLabel], this));
    layout->addLayout(
        PatternBlock(m_subjects, settings.returnedSubject, QStringLiteral("subjectEdit"), this));
    layout->addSpacing(kBlockSpacing);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("patternButtons"));
    buttons->button(QDialogButtonBox::Ok)->setText(state.texts[Text::PatternsOk]);
    buttons->button(QDialogButtonBox::Cancel)->setText(state.texts[Text::PatternsCancel]);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CustomizeDetection::accept()
{
    // Taken as shown, untrimmed: an emptied field is a pattern the service skips, and stays empty.
    for (std::size_t i = 0; i < m_subjects.size(); ++i)
        m_state.settings.returnedSubject[i] = m_subjects[i]->text().toUpper();
    for (std::size_t i = 0; i < m_senders.size(); ++i)
        m_state.settings.returnedFrom[i] = m_senders[i]->text().toUpper();
    QDialog::accept();
}

} // namespace calvetta::gui
