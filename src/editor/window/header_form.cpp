#include "editor/window/header_form.h"

#include "editor/design/design_panel.h"
#include "editor/design/html_source_tab.h"
#include "editor/sending/preview_panel.h"
#include "editor/window/attachments_panel.h"
#include "editor/window/main_window.h"
#include "editor/window/text_panel.h"
#include "storage/message_file.h"
#include "texts/editor_texts.h"
#include "widgets/link_button.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace calvetta::editor {

namespace {

struct Banner
{
    Text caption;
    const char* icon;
    std::optional<EditorCommand> command; // none: the help banner or the unsubscribe switch
};

// In their order across the strip.
const Banner kBanners[] = {
    {Text::BannerNew, "document-new", EditorCommand::New},
    {Text::BannerOpen, "document-open", EditorCommand::Open},
    {Text::BannerSave, "document-save", EditorCommand::Save},
    {Text::BannerAttach, "mail-attachment", EditorCommand::AddAttachment},
    {Text::BannerUnsubscribe, "list-remove-user", std::nullopt},
    {Text::BannerTest, "mail-send-receive", EditorCommand::Test},
    {Text::BannerSend, "mail-send", EditorCommand::Send},
    {Text::BannerHelp, "help-contents", std::nullopt},
    {Text::BannerTemplates, "document-new-from-template", EditorCommand::Templates},
    {Text::BannerSaveAndExit, "document-save-as", EditorCommand::SaveAndExit},
};

const Text kTabCaptions[] = {Text::TabText,        Text::TabTextPreview, Text::TabDesign,
                             Text::TabHtmlPreview, Text::TabSource,      Text::TabAttachments};

QLineEdit* MakeEdit(const char* name, bool readOnly, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(readOnly);
    edit->setEnabled(!readOnly);
    return edit;
}

// The whole text of an edit is selected each time the edit gains the focus, however it came, so that
// typing replaces it. Once: the selection waits for the click that gave the focus to place the caret,
// and a later click places it as usual.
class SelectAllOnFocus : public QObject
{
public:
    explicit SelectAllOnFocus(QLineEdit* edit) : QObject(edit) { edit->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            auto* edit = static_cast<QLineEdit*>(watched);
            QTimer::singleShot(0, edit, [edit] {
                if (edit->hasFocus())
                    edit->selectAll();
            });
        }
        return false;
    }
};

} // namespace

HeaderForm::HeaderForm(EditorWorkspace& workspace, QWidget* parent)
    : QWidget(parent), m_workspace(workspace), m_context(workspace.context)
{
    workspace.form = this;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(BuildBanners());
    layout->addWidget(BuildHead());
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("tabBar"));
    m_tabs->setFont(m_context.fonts.form);
    m_tabs->setExpanding(false);
    for (const Text caption : kTabCaptions)
        m_tabs->addTab(m_context.texts[caption]);
    layout->addWidget(m_tabs);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages, 1);
    BuildPages();
    connect(m_tabs, &QTabBar::currentChanged, this, &HeaderForm::OnTabChanged);
}

QWidget* HeaderForm::BuildBanners()
{
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("bannerStrip"));
    strip->setAutoFillBackground(true);
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    strip->setPalette(palette);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    for (const Banner& banner : kBanners) {
        QString caption = m_context.texts[banner.caption];
        caption.replace(QLatin1Char('&'), QLatin1String("&&")); // the caption is shown as it stands
        auto* button = new widgets::LinkButton(widgets::LinkButton::Kind::Icon, caption,
                                               QLatin1String(banner.icon), strip);
        button->setFont(m_context.fonts.banner);
        button->setMinimumWidth(90);
        button->setObjectName(QStringLiteral("banner%1").arg(static_cast<int>(banner.caption)));
        row->addWidget(button);
        m_banners.emplace_back(static_cast<int>(banner.caption), button);
        if (banner.command) {
            const EditorCommand command = *banner.command;
            connect(button, &QToolButton::clicked, this, [this, command] {
                m_workspace.window->Run(command);
                if (command == EditorCommand::Templates)
                    setFocus();
            });
        } else if (banner.caption == Text::BannerHelp) {
            connect(button, &QToolButton::clicked, this,
                    [this] { m_context.OpenAddress(m_context.texts[Text::EditorHelpAddress], this); });
        } else {
            m_unsubscribeBanner = button;
            button->setCheckable(true);
            connect(button, &QToolButton::clicked, this, &HeaderForm::ToggleUnsubscribeHeader);
        }
    }
    row->addStretch(1);
    return strip;
}

QWidget* HeaderForm::BuildHead()
{
    auto* head = new QWidget(this);
    auto* grid = new QGridLayout(head);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    const Text labels[] = {Text::LabelList,    Text::LabelFrom,        Text::LabelTo,
                           Text::LabelSubject, Text::LabelDescription, Text::LabelFields};
    for (int row = 0; row < 6; ++row) {
        auto* label = new QLabel(m_context.texts[labels[row]], head);
        label->setFont(m_context.fonts.form);
        grid->addWidget(label, row, 0);
    }
    m_list = new QComboBox(head);
    m_list->setObjectName(QStringLiteral("listBox"));
    for (const storage::CListRecord& list : m_context.lists.records())
        m_list->addItem(list.main.name);
    m_list->setCurrentIndex(-1);
    m_fromLine = MakeEdit("fromEdit", true, head);
    m_senderName = MakeEdit("senderNameEdit", true, head);
    m_toForm = MakeEdit("toFormEdit", true, head);
    m_toName = MakeEdit("toNameEdit", false, head);
    m_subject = MakeEdit("subjectEdit", false, head);
    m_description = MakeEdit("descriptionEdit", false, head);
    for (QLineEdit* edit : {m_toName, m_subject, m_description})
        new SelectAllOnFocus(edit);
    m_fields = new QComboBox(head);
    m_fields->setObjectName(QStringLiteral("fieldsBox"));
    m_fields->setMinimumWidth(290);
    m_fromLine->setMinimumWidth(440);
    m_toForm->setMinimumWidth(440);
    grid->addWidget(m_list, 0, 1, 1, 2);
    grid->addWidget(m_fromLine, 1, 1);
    grid->addWidget(m_senderName, 1, 2);
    grid->addWidget(m_toForm, 2, 1);
    grid->addWidget(m_toName, 2, 2);
    grid->addWidget(m_subject, 3, 1, 1, 2);
    grid->addWidget(m_description, 4, 1, 1, 2);
    auto* fieldsRow = new QHBoxLayout;
    fieldsRow->setSpacing(10); // as wide as the grid's columns apart: the buttons must not touch
    fieldsRow->addWidget(m_fields);
    struct Insert
    {
        Text caption;
        const char* name;
        Field target;
    };
    for (const Insert& insert : {Insert{Text::InsertFieldContent, "insertContentButton", Field::Content},
                                 Insert{Text::InsertFieldTo, "insertToButton", Field::To},
                                 Insert{Text::InsertFieldSubject, "insertSubjectButton", Field::Subject}}) {
        auto* button = new QPushButton(m_context.texts[insert.caption], head);
        button->setObjectName(QLatin1String(insert.name));
        const Field target = insert.target;
        connect(button, &QPushButton::clicked, this, [this, target] { InsertField(target); });
        fieldsRow->addWidget(button);
        m_insertButtons.push_back(button);
    }
    fieldsRow->addStretch(1);
    grid->addLayout(fieldsRow, 5, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    for (QWidget* control : head->findChildren<QWidget*>())
        control->setFont(m_context.fonts.form);

    connect(m_list, &QComboBox::activated, this, &HeaderForm::OnListChanged);
    connect(m_toName, &QLineEdit::textChanged, this, &HeaderForm::OnToChanged);
    for (QLineEdit* content : {m_subject, m_description})
        connect(content, &QLineEdit::textChanged, this, [this] { m_context.MarkModified(); });
    return head;
}

void HeaderForm::BuildPages()
{
    m_workspace.text = new TextPanel(m_workspace, m_pages);
    m_workspace.preview = new PreviewPanel(m_workspace, m_pages);
    m_workspace.design = new DesignPanel(m_workspace, m_pages);
    m_workspace.source = new HtmlSourceTab(m_workspace, m_pages);
    m_workspace.attachments = new AttachmentsPanel(m_workspace, m_pages);
    // In the order of Page.
    for (QWidget* page :
         std::initializer_list<QWidget*>{m_workspace.text, m_workspace.preview, m_workspace.design,
                                         m_workspace.source, m_workspace.attachments})
        m_pages->addWidget(page);
}

void HeaderForm::ToggleUnsubscribeHeader()
{
    QString& unsubscribe = m_workspace.message.m_strUnsubscribe;
    unsubscribe = unsubscribe == QLatin1String(storage::kUnsubscribeSwitch)
                      ? QString()
                      : QString::fromLatin1(storage::kUnsubscribeSwitch);
    UpdateUnsubscribeBanner();
    // The header is part of the mail that is sent: switching it is a change to save.
    m_context.MarkModified();
}

void HeaderForm::UpdateUnsubscribeBanner()
{
    const bool on = m_workspace.message.m_strUnsubscribe == QLatin1String(storage::kUnsubscribeSwitch);
    m_unsubscribeBanner->setChecked(on);
    m_unsubscribeBanner->setIcon(
        QIcon::fromTheme(on ? QStringLiteral("list-remove-user") : QStringLiteral("list-add-user")));
    m_unsubscribeBanner->setToolTip(m_context.texts[on ? Text::TipUnsubscribeOn : Text::TipUnsubscribeOff]);
}

void HeaderForm::RestrictForMessageMode()
{
    for (QWidget* control : {static_cast<QWidget*>(m_list), static_cast<QWidget*>(m_description),
                             static_cast<QWidget*>(m_fields), static_cast<QWidget*>(m_toName)})
        control->setEnabled(false);
    for (QPushButton* button : m_insertButtons)
        button->setEnabled(false);
    for (auto& [caption, banner] : m_banners) {
        const Text text = static_cast<Text>(caption);
        if (text == Text::BannerNew || text == Text::BannerTemplates || text == Text::BannerOpen ||
            text == Text::BannerSend || text == Text::BannerTest)
            banner->hide();
    }
}

void HeaderForm::RestrictForViewMode()
{
    for (QWidget* control : {static_cast<QWidget*>(m_subject), static_cast<QWidget*>(m_list),
                             static_cast<QWidget*>(m_description), static_cast<QWidget*>(m_fields),
                             static_cast<QWidget*>(m_toName)})
        control->setEnabled(false);
    for (QPushButton* button : m_insertButtons)
        button->setEnabled(false);
    for (auto& [caption, banner] : m_banners) {
        const Text text = static_cast<Text>(caption);
        if (text != Text::BannerHelp && text != Text::BannerUnsubscribe)
            banner->hide();
    }
    m_unsubscribeBanner->setEnabled(false);
    m_workspace.text->DisableEditing();
    m_workspace.design->DisableEditing();
    m_workspace.source->DisableEditing();
    m_workspace.attachments->DisableEditing();
}

} // namespace calvetta::editor
