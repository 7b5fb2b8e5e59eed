#include "editor/window/drafts_list.h"

#include "storage/message_file.h"
#include "texts/editor_texts.h"
#include "widgets/static_header.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace calvetta::editor {

DraftsList::DraftsList(EditorContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("draftsList"));
    const storage::LanguageTexts& texts = context.texts;
    setWindowTitle(texts[Text::DraftsTitle]);
    auto* layout = new QVBoxLayout(this);
    auto* header = new widgets::StaticHeader(texts[Text::DraftsHeader], this);
    header->setFont(context.fonts.header);
    layout->addWidget(header);
    auto* label = new QLabel(texts[Text::DraftsLabel], this);
    label->setFont(context.fonts.dialog);
    label->setWordWrap(true);
    layout->addWidget(label);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("draftsTable"));
    m_list->setRootIsDecorated(false);
    m_list->setFont(context.fonts.text);
    m_list->setHeaderLabels(
        {texts[Text::LabelSubject], texts[Text::LabelList], texts[Text::LabelDescription]});
    m_list->header()->setSectionsClickable(false);
    m_list->setColumnWidth(0, 300);
    m_list->setColumnWidth(1, 200);
    m_list->setMinimumSize(760, 300);
    layout->addWidget(m_list, 1);

    auto* buttons = new QDialogButtonBox(this);
    auto* help = buttons->addButton(texts[Text::DraftsHelp], QDialogButtonBox::HelpRole);
    auto* html = buttons->addButton(texts[Text::DraftsOpenHtml], QDialogButtonBox::ActionRole);
    html->setObjectName(QStringLiteral("openHtmlButton"));
    m_load = buttons->addButton(texts[Text::DraftsLoad], QDialogButtonBox::AcceptRole);
    m_load->setObjectName(QStringLiteral("loadButton"));
    m_load->setEnabled(false);
    m_load->setAutoDefault(false);
    auto* cancel = buttons->addButton(texts[Text::DraftsCancel], QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setDefault(true);
    for (QPushButton* button : {help, html, m_load, cancel})
        button->setFont(context.fonts.dialog);
    layout->addWidget(buttons);

    connect(m_load, &QPushButton::clicked, this, &DraftsList::LoadSelectedRow);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(html, &QPushButton::clicked, this, [this] {
        m_alternative = true;
        reject();
    });
    connect(help, &QPushButton::clicked, this,
            [this] { m_context.OpenAddress(m_context.texts[Text::DraftsHelpAddress], this); });
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setAllColumnsShowFocus(true);
    // Load follows the last click on the list (below); keys that move the current row leave it.
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* row) { LoadRow(m_list->indexOfTopLevelItem(row)); });
    FillList();
}

// Files whose head is incomplete are not drafts of a list and are passed over.
void DraftsList::FillList()
{
    const QDir folder(m_context.dataFolder + QLatin1String("msg"));
    storage::CTmsgMessage head;
    for (const QString& name : folder.entryList({QStringLiteral("*.msg9")}, QDir::Files, QDir::Unsorted)) {
        const QString path = folder.filePath(name);
        if (!head.ReadInfo(path))
            continue;
        m_paths << path;
        m_list->addTopLevelItem(
            new QTreeWidgetItem({head.m_strSubject, head.m_strListName, head.m_strDescription}));
    }
}

// A click on a row with a subject enables Load; a click on a draft without one (which a double click
// still opens) or below the last row disables it.
bool DraftsList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QTreeWidgetItem* row = m_list->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        m_load->setEnabled(row && !row->text(0).isEmpty());
    }
    return QDialog::eventFilter(watched, event);
}

// Load opens the first selected row; with none selected it does nothing.
void DraftsList::LoadSelectedRow()
{
    int first = -1;
    for (QTreeWidgetItem* row : m_list->selectedItems()) {
        const int index = m_list->indexOfTopLevelItem(row);
        if (first < 0 || index < first)
            first = index;
    }
    LoadRow(first);
}

void DraftsList::LoadRow(int row)
{
    if (row < 0 || row >= m_paths.size())
        return;
    m_chosen = m_paths[row];
    accept();
}

} // namespace calvetta::editor
