// The pages that ask what the form holds: the introduction, the kind of form and the fields.
#include "gui/webform/webform_pages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace calvetta::gui {

WebformPage::WebformPage(AppState& state, WebformState& form, const char* name, Text title,
                         std::optional<Text> subTitle)
    : m_state(state), m_form(form), m_layout(new QVBoxLayout(this))
{
    setObjectName(QLatin1String(name));
    setTitle(T(title));
    if (subTitle)
        setSubTitle(T(*subTitle));
}

QLabel* WebformPage::AddNote(Text text)
{
    auto* note = new QLabel(T(text), this);
    note->setWordWrap(true);
    m_layout->addWidget(note);
    return note;
}

QLineEdit* WebformPage::AddEdit(QGridLayout* grid, int row, Text label, const char* name)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    auto* caption = new QLabel(T(label), this);
    caption->setBuddy(edit);
    grid->addWidget(caption, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

Webform1::Webform1(AppState& state, WebformState& form)
    : WebformPage(state, form, "webformIntroPage", Text::WebformIntroTitle, Text::WebformIntroSubtitle)
{
    for (const Text text :
         {Text::WebformIntroWhat, Text::WebformIntroPlaceholder, Text::WebformIntroUpload}) {
        AddNote(text);
        m_layout->addSpacing(8);
    }
    m_layout->addStretch(1);
}

Webform2::Webform2(AppState& state, WebformState& form)
    : WebformPage(state, form, "webformTypePage", Text::WebformTypeTitle), m_types(new QButtonGroup(this))
{
    // Each kind: its choice, what it makes, and the captions of its buttons.
    struct Kind
    {
        FormType type;
        Text choice, note, captionLabel;
        const char* choiceName;
    };
    const Kind kinds[] = {
        {FormType::SubscribeOnly, Text::WebformSubscribeOnly, Text::WebformSubscribeOnlyNote,
         Text::WebformSubscribeCaptionLabel, "subscribeOnlyChoice"},
        {FormType::UnsubscribeOnly, Text::WebformUnsubscribeOnly, Text::WebformUnsubscribeOnlyNote,
         Text::WebformUnsubscribeCaptionLabel, "unsubscribeOnlyChoice"},
        {FormType::Both, Text::WebformBoth, Text::WebformBothNote, Text::WebformBothCaptionsLabel,
         "bothChoice"},
    };
    auto makeEdit = [this](Text initial, const char* name) {
        auto* edit = new QLineEdit(T(initial), this);
        edit->setObjectName(QLatin1String(name));
        return edit;
    };
    m_subscribe = makeEdit(Text::WebformSubscribeCaption, "subscribeCaptionEdit");
    m_unsubscribe = makeEdit(Text::WebformUnsubscribeCaption, "unsubscribeCaptionEdit");
    m_bothSubscribe = makeEdit(Text::WebformSubscribeCaption, "bothSubscribeCaptionEdit");
    m_bothUnsubscribe = makeEdit(Text::WebformUnsubscribeCaption, "bothUnsubscribeCaptionEdit");
    const std::vector<QLineEdit*> edits[] = {
        {m_subscribe}, {m_unsubscribe}, {m_bothSubscribe, m_bothUnsubscribe}};

    for (int i = 0; i < 3; ++i) {
        const Kind& kind = kinds[i];
        auto* choice = new QRadioButton(T(kind.choice), this);
        choice->setObjectName(QLatin1String(kind.choiceName));
        QFont bold = choice->font();
        bold.setBold(true);
        choice->setFont(bold);
        m_types->addButton(choice, static_cast<int>(kind.type));
        m_layout->addWidget(choice);
        auto* box = new QGridLayout;
        box->setContentsMargins(24, 0, 0, 0);
        auto* note = new QLabel(T(kind.note), this);
        note->setWordWrap(true);
        box->addWidget(note, 0, 0, 1, 3);
        box->addWidget(new QLabel(T(kind.captionLabel), this), 1, 0);
        int column = 1;
        for (QLineEdit* edit : edits[i])
            box->addWidget(edit, 1, column++);
        box->setColumnStretch(1, 1);
        box->setColumnStretch(2, 1);
        m_layout->addLayout(box);
        m_layout->addSpacing(10);
    }
    m_layout->addStretch(1);
    connect(m_types, &QButtonGroup::idClicked, this, [this](int id) { Choose(static_cast<FormType>(id)); });

    // Every run of the wizard starts with both buttons.
    Choose(FormType::Both);
}

void Webform2::Choose(FormType type)
{
    m_form.formType = type;
    m_types->button(static_cast<int>(type))->setChecked(true);
    m_subscribe->setEnabled(type == FormType::SubscribeOnly);
    m_unsubscribe->setEnabled(type == FormType::UnsubscribeOnly);
    m_bothSubscribe->setEnabled(type == FormType::Both);
    m_bothUnsubscribe->setEnabled(type == FormType::Both);
}

bool Webform2::validatePage()
{
    m_form.subscribeCaption = m_subscribe->text().trimmed();
    m_form.unsubscribeCaption = m_unsubscribe->text().trimmed();
    m_form.bothSubscribeCaption = m_bothSubscribe->text().trimmed();
    m_form.bothUnsubscribeCaption = m_bothUnsubscribe->text().trimmed();
    return true;
}

Webform4::Webform4(AppState& state, WebformState& form, const storage::CListRecord& list)
    : WebformPage(state, form, "webformFieldsPage", Text::WebformFieldsTitle)
{
    // Fifteen fields do not fit a page of ordinary height; the rows scroll.
    auto* rows = new QWidget;
    auto* grid = new QGridLayout(rows);
    grid->setColumnStretch(1, 1);
    auto heading = [&](Text text, int column) {
        auto* label = new QLabel(T(text), rows);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        grid->addWidget(label, 0, column);
    };
    heading(Text::WebformFieldColumn, 0);
    heading(Text::WebformLabelColumn, 1);

    auto* address = new QCheckBox(QStringLiteral("[EMAIL]"), rows);
    address->setObjectName(QStringLiteral("addressFieldBox"));
    address->setChecked(true);
    address->setEnabled(false);
    m_addressLabel = new QLineEdit(T(Text::WebformAddressLabel), rows);
    m_addressLabel->setObjectName(QStringLiteral("addressLabelEdit"));
    grid->addWidget(address, 1, 0);
    grid->addWidget(m_addressLabel, 1, 1);
    form.addressLabel = m_addressLabel->text();
    connect(m_addressLabel, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_form.addressLabel = text; });

    const QStringList names =
        list.ext.fieldNames.mid(0, std::min<qsizetype>(list.ext.fieldCount, kFormFieldCount));
    for (int i = 0; i < kFormFieldCount; ++i) {
        FormField& field = form.fields[i];
        const bool used = i < names.size();
        field = {used, used ? names[i] : QString(), used ? names[i] : QString()};
        m_boxes[i] = new QCheckBox(QStringLiteral("[%1]").arg(field.name), rows);
        m_boxes[i]->setObjectName(QStringLiteral("fieldBox%1").arg(i + 1));
        m_labels[i] = new QLineEdit(field.label, rows);
        m_labels[i]->setObjectName(QStringLiteral("fieldLabelEdit%1").arg(i + 1));
        m_boxes[i]->setVisible(used);
        m_labels[i]->setVisible(used);
        grid->addWidget(m_boxes[i], i + 2, 0);
        grid->addWidget(m_labels[i], i + 2, 1);
        connect(m_boxes[i], &QCheckBox::toggled, this, [this, i](bool on) { m_form.fields[i].ticked = on; });
        connect(m_labels[i], &QLineEdit::textChanged, this,
                [this, i](const QString& text) { m_form.fields[i].label = text; });
    }
    grid->setRowStretch(kFormFieldCount + 2, 1);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("fieldRows"));
    scroll->setWidget(rows);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_layout->addWidget(scroll);
}

void Webform4::Activate()
{
    // An unsubscribe-only form needs no more than the address: its fields start unticked each time.
    if (m_form.formType == FormType::UnsubscribeOnly)
        for (FormField& field : m_form.fields)
            field.ticked = false;
    Show();
}

void Webform4::Show()
{
    for (int i = 0; i < kFormFieldCount; ++i)
        m_boxes[i]->setChecked(m_form.fields[i].ticked);
}

} // namespace calvetta::gui
