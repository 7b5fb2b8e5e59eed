#include "editor/window/header_form.h"

#include "editor/design/design_panel.h"
#include "editor/design/design_sync.h"
#include "editor/design/html_source_tab.h"
#include "editor/sending/preview_panel.h"
#include "editor/window/attachments_panel.h"
#include "editor/window/main_window.h"
#include "editor/window/text_panel.h"
#include "storage/message_file.h"
#include "texts/editor_texts.h"
#include "widgets/link_button.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextEdit>
#include <QVBoxLayout>

namespace calvetta::editor {

namespace {

const QString kEmailField = QStringLiteral("[EMAIL]");

// The pages of the stack; both previews show in one panel.
enum Page
{
    TextPage,
    PreviewPage,
    DesignPage,
    SourcePage,
    AttachmentsPage,
};

Page PageOf(EditorTab tab)
{
    switch (tab) {
    case EditorTab::Text:
        return TextPage;
    case EditorTab::TextPreview:
    case EditorTab::HtmlPreview:
        return PreviewPage;
    case EditorTab::Design:
        return DesignPage;
    case EditorTab::Source:
        return SourcePage;
    case EditorTab::Attachments:
        return AttachmentsPage;
    }
    return TextPage;
}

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

} // namespace

QStringList FieldPlaceholders(const storage::CListRecord& list)
{
    QStringList fields;
    const bool ownTable = list.ext.kind == 0;
    if (ownTable)
        fields << kEmailField;
    for (const QString& name : list.ext.fieldNames)
        fields << (!ownTable && name == list.ext.emailColumn ? kEmailField
                                                             : QLatin1Char('[') + name + QLatin1Char(']'));
    fields.sort(Qt::CaseInsensitive);
    return fields;
}

QString CleanToName(const QString& typed)
{
    QString name = typed;
    name.remove(kEmailField);
    for (const QChar unwanted : {u'<', u'>', u'@', u'"'})
        name.remove(unwanted);
    return name;
}

QString ToFormOf(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("<[EMAIL]>");
    return (QLatin1Char('"') + name + QLatin1String("\" <[EMAIL]>")).trimmed();
}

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

void HeaderForm::ShowTab(EditorTab tab)
{
    if (tab == m_current) {
        ShowPage(tab);
        return;
    }
    m_tabs->setCurrentIndex(static_cast<int>(tab));
}

EditorTab HeaderForm::currentTab() const
{
    return m_current;
}

void HeaderForm::SelectTabQuietly(EditorTab tab)
{
    m_quiet = true;
    m_tabs->setCurrentIndex(static_cast<int>(tab));
    m_quiet = false;
    m_current = tab;
    ShowPage(tab);
}

int HeaderForm::listIndex() const
{
    return m_list->currentIndex();
}

const storage::CListRecord* HeaderForm::selectedList() const
{
    const int index = listIndex();
    const auto& lists = m_context.lists.records();
    if (index < 0 || index >= static_cast<int>(lists.size()))
        return nullptr;
    return &lists[index];
}

void HeaderForm::UpdatePreview()
{
    if (m_current == EditorTab::TextPreview || m_current == EditorTab::HtmlPreview)
        m_workspace.preview->Update();
}

void HeaderForm::ShowHead(const QString& subject, const QString& description, const QString& toForm)
{
    m_subject->setText(subject);
    m_description->setText(description);
    m_toForm->setText(toForm);
    QString name = toForm;
    name.remove(QLatin1String("<[EMAIL]>")).remove(kEmailField).remove(QLatin1Char('"'));
    m_toName->setText(name.trimmed());
    OnToChanged(m_toName->text()); // also when the name did not change
}

QString HeaderForm::subject() const
{
    return m_subject->text();
}

QString HeaderForm::description() const
{
    return m_description->text();
}

QString HeaderForm::toForm() const
{
    return m_toForm->text();
}

int HeaderForm::ChooseListOf(const QString& listId)
{
    int found = -1;
    const auto& lists = m_context.lists.records();
    for (int index = 0; index < static_cast<int>(lists.size()); ++index) {
        if (lists[index].main.identifier == listId)
            found = index; // the last match wins
    }
    m_list->setCurrentIndex(found);
    if (found >= 0)
        ShowListFields(lists[found]);
    const int email = m_fields->findText(kEmailField);
    if (email >= 0)
        m_fields->setCurrentIndex(email);
    return found;
}

void HeaderForm::ShowListFields(const storage::CListRecord& list)
{
    m_senderName->setText(list.main.friendlyName);
    m_fromLine->setText(QStringLiteral("\"%1\" <%2>").arg(list.main.friendlyName, list.main.address));
    m_fields->clear();
    m_fields->addItems(FieldPlaceholders(list));
    m_fields->setCurrentIndex(m_fields->findText(kEmailField));
}

void HeaderForm::OnListChanged(int)
{
    m_context.MarkModified();
    const storage::CListRecord* list = selectedList();
    if (!list)
        return;
    ShowListFields(*list);
    // A name typed for the old list's members goes with it.
    m_toName->clear();
    OnToChanged({});
    if (m_current == EditorTab::TextPreview || m_current == EditorTab::HtmlPreview)
        m_workspace.preview->ListChanged();
}

void HeaderForm::OnToChanged(const QString& typed)
{
    m_context.MarkModified();
    const QString name = CleanToName(typed);
    m_toForm->setText(ToFormOf(name));
    if (name == typed)
        return;
    {
        const QSignalBlocker quiet(m_toName);
        m_toName->setText(name);
        m_toName->end(false);
    }
    m_context.dialogs.ShowInfo(this, m_context.texts[Text::ToNameCaption],
                               m_context.texts[Text::ToNameCleaned]);
}

void HeaderForm::InsertField(Field target)
{
    m_context.MarkModified();
    const QString placeholder = m_fields->currentText();
    switch (target) {
    case Field::Subject:
        m_subject->insert(placeholder);
        break;
    case Field::To:
        m_toName->insert(placeholder); // its change runs the name's rules
        break;
    case Field::Content:
        InsertFieldInContent(placeholder);
        break;
    }
}

// Through the clipboard, as a paste would put it there: the user can paste the field again elsewhere.
void HeaderForm::InsertFieldInContent(const QString& placeholder)
{
    switch (m_current) {
    case EditorTab::Text:
        QApplication::clipboard()->setText(placeholder);
        m_workspace.text->PasteText(placeholder);
        break;
    case EditorTab::Design:
        QApplication::clipboard()->setText(placeholder);
        m_workspace.design->PasteText(placeholder);
        break;
    case EditorTab::Source: {
        QApplication::clipboard()->setText(placeholder);
        m_workspace.source->FocusSource();
        QWidget* focused = QApplication::focusWidget();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(focused))
            plain->insertPlainText(placeholder);
        else if (auto* rich = qobject_cast<QTextEdit*>(focused))
            rich->insertPlainText(placeholder);
        break;
    }
    default:
        break; // the previews and the attachments take no text
    }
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

void HeaderForm::OnTabChanged(int index)
{
    const auto tab = static_cast<EditorTab>(index);
    if (m_quiet)
        return;
    LeaveTab(m_current);
    m_current = tab;
    ShowPage(tab);
    EnterTab(tab);
}

void HeaderForm::LeaveTab(EditorTab tab)
{
    if (tab == EditorTab::Design)
        SyncDesignToSource(m_workspace);
    else if (tab == EditorTab::Source)
        SyncSourceToDesign(m_workspace);
}

void HeaderForm::EnterTab(EditorTab tab)
{
    switch (tab) {
    case EditorTab::Text:
        m_workspace.text->setFocus();
        break;
    case EditorTab::TextPreview:
        m_workspace.preview->Enter(PreviewPanel::Mode::Text);
        break;
    case EditorTab::Design:
        m_workspace.design->FocusSurface();
        if (!m_designEntered) {
            m_designEntered = true;
            SyncSourceToDesign(m_workspace);
        }
        break;
    case EditorTab::HtmlPreview:
        m_workspace.preview->Enter(PreviewPanel::Mode::Html);
        break;
    case EditorTab::Source:
        m_workspace.source->FocusSource();
        break;
    case EditorTab::Attachments:
        break;
    }
}

void HeaderForm::ShowPage(EditorTab tab)
{
    m_pages->setCurrentIndex(PageOf(tab));
}

} // namespace calvetta::editor
