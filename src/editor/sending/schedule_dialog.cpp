#include "editor/sending/schedule_dialog.h"

#include "editor/mailing_handover.h"
#include "editor/sending/subsets_dialog.h"
#include "storage/program_settings.h"
#include "texts/editor_texts.h"
#include "widgets/file_dialogs.h"
#include "widgets/fonts.h"
#include "widgets/language_start.h"
#include "widgets/static_header.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace calvetta::editor {

namespace {

void TellRefusal(EditorContext& context, SchedulingRefusal refusal, const QString& messagePath)
{
    const storage::LanguageTexts& texts = context.texts;
    switch (refusal) {
    case SchedulingRefusal::NoDataFolder:
        context.dialogs.ShowError(nullptr, texts[Text::ScheduleCaption], texts[Text::ScheduleNoDataFolder]);
        return;
    case SchedulingRefusal::MessageUnreadable:
        context.dialogs.ShowError(nullptr, texts[Text::ScheduleCaption],
                                  texts.Format(Text::ScheduleMessageUnreadable, {messagePath}));
        return;
    case SchedulingRefusal::ListMissing:
        context.dialogs.ShowError(nullptr, texts[Text::ScheduleListMissingCaption],
                                  texts[Text::ScheduleListMissing]);
        return;
    }
}

QLineEdit* ReadOnlyLine(const QString& text, const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    edit->setCursorPosition(0);
    return edit;
}

} // namespace

bool RunSchedulingDialog(const QString& programFolder, const QString& localSettingsPath,
                         const QString& messagePath, widgets::Dialogs& dialogs)
{
    storage::ProgramSettings settings(localSettingsPath);
    settings.LoadConfig();
    storage::LanguageTexts& texts = storage::LanguageStrings();
    if (!widgets::LoadLanguage(texts, programFolder, settings.language, dialogs))
        return false;
    widgets::ChooserFileDialogs files;
    EditorContext context(texts, dialogs, files);
    context.programFolder = programFolder;
    context.localSettingsPath = localSettingsPath;
    context.dataFolder = settings.dataFolder;
    context.connectString = settings.databaseLink;
    context.fonts.header = widgets::RoleFont(widgets::FontRole::Header);
    context.fonts.dialog = widgets::RoleFont(widgets::FontRole::Text);

    auto started = StartScheduling(localSettingsPath, messagePath);
    if (const auto* refusal = std::get_if<SchedulingRefusal>(&started)) {
        TellRefusal(context, *refusal, messagePath);
        return true;
    }
    ScheduleDialog dialog(context, std::get<SchedulingStart>(started));
    dialog.exec();
    return true;
}

ScheduleDialog::ScheduleDialog(EditorContext& context, SchedulingStart& start, QWidget* parent)
    : QDialog(parent), m_context(context), m_start(start), m_openedAt(QDateTime::currentDateTime()),
      m_choices(context.texts[Text::ScheduleAllMembersEntry], start.history.Offered())
{
    const storage::LanguageTexts& texts = context.texts;
    setObjectName(QStringLiteral("scheduleDialog"));
    setWindowTitle(texts[Text::ScheduleCaption]);

    auto* message = new QGridLayout;
    const struct
    {
        Text label;
        QWidget* field;
    } lines[] = {
        {Text::ScheduleList, ReadOnlyLine(start.list.main.name, "listEdit", this)},
        {Text::ScheduleSubject, ReadOnlyLine(start.message.m_strSubject, "subjectEdit", this)},
        {Text::ScheduleDescription, m_description = new QLineEdit(start.message.m_strDescription, this)},
    };
    m_description->setObjectName(QStringLiteral("descriptionEdit"));
    for (int row = 0; row < 3; ++row) {
        auto* label = new QLabel(texts[lines[row].label], this);
        label->setBuddy(lines[row].field);
        message->addWidget(label, row, 0);
        message->addWidget(lines[row].field, row, 1);
    }
    message->setColumnStretch(1, 1);

    m_sendNow = new QRadioButton(texts[Text::ScheduleSendNow], this);
    m_sendNow->setObjectName(QStringLiteral("sendNowRadio"));
    m_later = new QRadioButton(texts[Text::ScheduleLater], this);
    m_later->setObjectName(QStringLiteral("laterRadio"));
    auto* when = new QButtonGroup(this);
    when->addButton(m_sendNow);
    when->addButton(m_later);
    m_day = new QDateEdit(m_openedAt.date(), this);
    m_day->setObjectName(QStringLiteral("dayEdit"));
    m_day->setCalendarPopup(true);
    // Numbers only, so that the day reads the same in every language of the program.
    m_day->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_day->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 48);
    m_time = new QTimeEdit(m_openedAt.time(), this);
    m_time->setObjectName(QStringLiteral("timeEdit"));
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    auto* startLine = new QHBoxLayout;
    startLine->addSpacing(24);
    startLine->addWidget(new QLabel(texts[Text::ScheduleStart], this));
    startLine->addWidget(m_day);
    startLine->addWidget(m_time);
    startLine->addStretch(1);

    m_allMembers = new QRadioButton(texts[Text::ScheduleAllMembers], this);
    m_allMembers->setObjectName(QStringLiteral("allMembersRadio"));
    m_subset = new QRadioButton(texts[Text::ScheduleSubset], this);
    m_subset->setObjectName(QStringLiteral("subsetRadio"));
    auto* recipients = new QButtonGroup(this);
    recipients->addButton(m_allMembers);
    recipients->addButton(m_subset);
    m_subsetBox = new QComboBox(this);
    m_subsetBox->setObjectName(QStringLiteral("subsetBox"));
    m_subsetBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_subsetBox->setMinimumContentsLength(40);
    m_builder = new QPushButton(texts[Text::ScheduleQueryBuilder], this);
    m_builder->setObjectName(QStringLiteral("queryBuilderButton"));
    m_builder->setAutoDefault(false);
    m_reset = new QPushButton(texts[Text::ScheduleReset], this);
    m_reset->setObjectName(QStringLiteral("resetButton"));
    m_reset->setAutoDefault(false);
    auto* subsetLine = new QHBoxLayout;
    subsetLine->addSpacing(24);
    subsetLine->addWidget(m_subsetBox, 1);
    subsetLine->addWidget(m_reset);
    auto* builderLine = new QHBoxLayout;
    builderLine->addSpacing(24);
    builderLine->addWidget(m_builder);
    builderLine->addStretch(1);

    auto* buttons = new QDialogButtonBox(this);
    auto* send = buttons->addButton(texts[Text::ScheduleSend], QDialogButtonBox::AcceptRole);
    send->setObjectName(QStringLiteral("sendButton"));
    send->setAutoDefault(false);
    auto* cancel = buttons->addButton(texts[Text::ScheduleCancel], QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setDefault(true); // Enter cancels: a mailing is never sent by accident
    auto* help = buttons->addButton(texts[Text::ScheduleHelp], QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("helpButton"));
    help->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    auto* header = new widgets::StaticHeader(texts[Text::ScheduleHeader], this);
    layout->addWidget(header);
    layout->addLayout(message);
    layout->addSpacing(8);
    auto* dateHeader = new widgets::StaticHeader(texts[Text::ScheduleDateHeader], this);
    layout->addWidget(dateHeader);
    layout->addWidget(m_sendNow);
    layout->addWidget(m_later);
    layout->addLayout(startLine);
    layout->addSpacing(4);
    layout->addWidget(m_allMembers);
    layout->addWidget(m_subset);
    layout->addLayout(subsetLine);
    layout->addLayout(builderLine);
    layout->addStretch(1);
    layout->addWidget(buttons);
    for (QWidget* child : findChildren<QWidget*>())
        child->setFont(qobject_cast<widgets::StaticHeader*>(child) ? context.fonts.header
                                                                   : context.fonts.dialog);
    setMinimumWidth(fontMetrics().averageCharWidth() * 80);

    m_sendNow->setChecked(true);
    m_allMembers->setChecked(true);
    FillChoices();
    ShowWhen();
    ShowRecipients();
    connect(m_sendNow, &QRadioButton::toggled, this, &ScheduleDialog::ShowWhen);
    connect(m_allMembers, &QRadioButton::toggled, this, [this] {
        if (m_allMembers->isChecked()) {
            m_choices.SelectAllMembers();
            FillChoices();
        }
        ShowRecipients();
    });
    connect(m_subsetBox, &QComboBox::activated, this,
            [this](int index) { m_choices.Select(m_subsetBox->itemText(index)); });
    connect(m_builder, &QPushButton::clicked, this, &ScheduleDialog::OpenSubsetBuilder);
    connect(m_reset, &QPushButton::clicked, this, &ScheduleDialog::ResetChoices);
    connect(send, &QPushButton::clicked, this, &ScheduleDialog::HandOver);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this,
            [this] { m_context.OpenAddress(m_context.texts[Text::ScheduleHelpAddress], this); });
}

void ScheduleDialog::ShowWhen()
{
    m_day->setEnabled(m_later->isChecked());
    m_time->setEnabled(m_later->isChecked());
}

void ScheduleDialog::ShowRecipients()
{
    for (QWidget* control : std::initializer_list<QWidget*>{m_subsetBox, m_builder, m_reset})
        control->setEnabled(m_subset->isChecked());
}

void ScheduleDialog::FillChoices()
{
    m_subsetBox->clear();
    m_subsetBox->addItems(m_choices.entries());
    m_subsetBox->setCurrentIndex(m_choices.entries().indexOf(m_choices.current()));
}

void ScheduleDialog::OpenSubsetBuilder()
{
    SubsetsDialog builder(m_context, m_start.list, m_choices.BuilderStart(), m_start.database.get(), this);
    if (builder.exec() != QDialog::Accepted)
        return;
    m_choices.TakeBuilderResult(builder.condition());
    FillChoices();
}

void ScheduleDialog::ResetChoices()
{
    const storage::LanguageTexts& texts = m_context.texts;
    if (m_context.dialogs.AskYesNo(this, texts[Text::ScheduleResetCaption],
                                   texts[Text::ScheduleResetQuestion]) != widgets::Answer::Yes)
        return;
    m_choices.Reset();
    FillChoices();
}

void ScheduleDialog::HandOver()
{
    const storage::LanguageTexts& texts = m_context.texts;
    ScheduleChoice choice;
    choice.openedAt = m_openedAt;
    choice.sendNow = m_sendNow->isChecked();
    choice.day = m_day->date();
    choice.time = m_time->time();
    choice.description = m_description->text();
    choice.condition = m_subset->isChecked() ? m_choices.Condition() : QString();

    auto prepared = PrepareHandover(m_start.list, m_start.message, choice, m_start.database->dialect(),
                                    m_start.dataFolder + QStringLiteral("temp"));
    if (const auto* refused = std::get_if<Reason>(&prepared)) {
        m_context.dialogs.ShowError(this, texts[Text::ScheduleCaption],
                                    texts.Format(Text::ScheduleRefused, {refused->Worded(texts)}));
        return;
    }
    const HandoverOutcome outcome =
        CompleteHandover(*m_start.database, m_start.dataFolder, std::get<Handover>(prepared));
    if (!outcome.scheduled()) {
        m_context.dialogs.ShowError(this, texts[Text::ScheduleCaption],
                                    texts.Format(Text::ScheduleRefused, {outcome.failure->Worded(texts)}));
        return;
    }
    for (const std::optional<Reason>& failure : {outcome.historyFailure, outcome.signalFailure})
        if (failure)
            m_context.dialogs.ShowWarning(this, texts[Text::ScheduleCaption],
                                          texts.Format(Text::ScheduleScheduledBut, {failure->Worded(texts)}));
    accept();
}

} // namespace calvetta::editor
