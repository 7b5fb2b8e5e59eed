#include "gui/tabs/tab_page.h"

#include "texts/tavo_texts.h"
#include "widgets/link_button.h"

#include <QAction>
#include <QCollator>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace calvetta::gui {

namespace {

constexpr int kKeyRole = Qt::UserRole + 1;
constexpr int kSidePanelWidth = 230;
constexpr int kDetailsLabelWidth = 200;

// Rows compare numbers as numbers and texts as a reader sorts them, not by character codes.
class RowItem : public QTreeWidgetItem
{
public:
    explicit RowItem(const std::vector<ListColumn>& columns) : m_columns(columns) {}

    bool operator<(const QTreeWidgetItem& other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        const QString mine = text(column), theirs = other.text(column);
        if (column >= 0 && column < static_cast<int>(m_columns.size()) && m_columns[column].numeric) {
            bool mineIsNumber = false, theirsIsNumber = false;
            const double a = mine.toDouble(&mineIsNumber), b = theirs.toDouble(&theirsIsNumber);
            if (mineIsNumber && theirsIsNumber)
                return a < b;
            if (mineIsNumber != theirsIsNumber)
                return mineIsNumber;
        }
        static const QCollator collator = [] {
            QCollator made;
            made.setCaseSensitivity(Qt::CaseInsensitive);
            made.setNumericMode(true);
            return made;
        }();
        return collator.compare(mine, theirs) < 0;
    }

private:
    const std::vector<ListColumn>& m_columns;
};

} // namespace

std::vector<Text> TextRange(Text first, Text last)
{
    std::vector<Text> texts;
    for (int number = static_cast<int>(first); number <= static_cast<int>(last); ++number)
        texts.push_back(static_cast<Text>(number));
    return texts;
}

RowList::RowList(AppState& state, std::vector<ListColumn> columns, QWidget* parent)
    : QTreeWidget(parent), m_state(state), m_columns(std::move(columns))
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setColumnCount(static_cast<int>(m_columns.size()));
    QStringList headers;
    for (const ListColumn& column : m_columns)
        headers << state.texts[column.headerText];
    setHeaderLabels(headers);
    for (int i = 0; i < static_cast<int>(m_columns.size()); ++i) {
        const ListColumn& column = m_columns[i];
        setColumnWidth(i, state.settings.columnWidths.at(column.widthSlot));
        if (column.numeric)
            headerItem()->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
    }
    header()->setStretchLastSection(true);
    header()->setSortIndicatorShown(true);
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);

    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_filling)
            Q_EMIT selectedKeyChanged(CurrentKey());
    });
}

void RowList::BeginFill()
{
    m_keptKeys = SelectedKeys();
    m_filling = true;
    setUpdatesEnabled(false);
    setSortingEnabled(false);
    clear();
}

QTreeWidgetItem* RowList::AddRow(const QString& key, const QStringList& values, const QIcon& icon)
{
    auto* item = new RowItem(m_columns);
    for (int i = 0; i < values.size() && i < columnCount(); ++i) {
        item->setText(i, values[i]);
        if (i < static_cast<int>(m_columns.size()) && m_columns[i].numeric)
            item->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
    }
    item->setData(0, kKeyRole, key);
    if (!icon.isNull())
        item->setIcon(0, icon);
    addTopLevelItem(item);
    return item;
}

void RowList::EndFill()
{
    setSortingEnabled(true);
    sortByColumn(header()->sortIndicatorSection(), header()->sortIndicatorOrder());
    bool currentSet = false;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        if (!m_keptKeys.contains(KeyOf(item)))
            continue;
        // The keyboard goes on from the same item, not from the top.
        if (!currentSet)
            setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        currentSet = true;
        item->setSelected(true);
    }
    setUpdatesEnabled(true);
    m_filling = false;
    Q_EMIT selectedKeyChanged(CurrentKey());
}

QString RowList::KeyOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kKeyRole).toString() : QString();
}

QString RowList::CurrentKey() const
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->isSelected())
            return KeyOf(topLevelItem(i));
    return {};
}

QStringList RowList::SelectedKeys() const
{
    QStringList keys;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->isSelected())
            keys << KeyOf(topLevelItem(i));
    return keys;
}

QTreeWidgetItem* RowList::ItemOf(const QString& key) const
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (KeyOf(topLevelItem(i)) == key)
            return topLevelItem(i);
    return nullptr;
}

void RowList::SelectKey(const QString& key)
{
    clearSelection();
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (KeyOf(topLevelItem(i)) == key) {
            topLevelItem(i)->setSelected(true);
            setCurrentItem(topLevelItem(i));
            scrollToItem(topLevelItem(i));
            return;
        }
    }
}

void RowList::StoreWidths()
{
    for (int i = 0; i < static_cast<int>(m_columns.size()); ++i)
        m_state.settings.columnWidths.at(m_columns[i].widthSlot) = columnWidth(i);
}

void RowList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        Q_EMIT deletePressed();
        setFocus();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        Q_EMIT enterPressed();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

DetailsList::DetailsList(AppState& state, Text labelHeader, Text valueHeader,
                         const std::vector<Text>& rowLabels, QWidget* parent)
    : QTreeWidget(parent), m_state(state)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::TabFocus);
    setColumnCount(2);
    setHeaderLabels({state.texts[labelHeader], state.texts[valueHeader]});
    setColumnWidth(0, kDetailsLabelWidth);
    header()->setStretchLastSection(true);
    for (const Text label : rowLabels) {
        auto* item = new QTreeWidgetItem(this);
        item->setText(0, state.texts[label]);
        item->setIcon(0, QIcon::fromTheme(QStringLiteral("documentinfo")));
    }
}

QSize DetailsList::minimumSizeHint() const
{
    int rows = 0;
    for (int row = 0; row < topLevelItemCount(); ++row)
        rows += sizeHintForRow(row);
    const int frame = 2 * frameWidth();
    return {QTreeWidget::minimumSizeHint().width(), header()->sizeHint().height() + rows + frame};
}

QSize DetailsList::sizeHint() const
{
    return {QTreeWidget::sizeHint().width(), minimumSizeHint().height()};
}

void DetailsList::SetValue(int row, const QString& value)
{
    if (QTreeWidgetItem* item = topLevelItem(row)) {
        item->setText(1, value);
        item->setToolTip(1, value);
    }
}

QString DetailsList::Value(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(1) : QString();
}

void DetailsList::ShowMissing()
{
    ShowAll(m_state.texts[Text::Missing]);
}

void DetailsList::ShowAll(const QString& text)
{
    for (int row = 0; row < topLevelItemCount(); ++row)
        SetValue(row, text);
}

TabPage::TabPage(AppState& state, View view, QWidget* parent) : QWidget(parent), m_state(state), m_view(view)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("sidePanel"));
    m_panel->setFixedWidth(kSidePanelWidth);
    m_panel->setAutoFillBackground(true);
    m_panel->setBackgroundRole(QPalette::AlternateBase);
    m_panelLayout = new QVBoxLayout(m_panel);
    m_panelLayout->setContentsMargins(8, 8, 8, 8);
    m_panelLayout->setSpacing(2);
    layout->addWidget(m_panel);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("listSplitter"));
    splitter->setChildrenCollapsible(false);
    layout->addWidget(splitter, 1);
}

void TabPage::SetSidePanel(const std::vector<SideEntry>& entries)
{
    for (const SideEntry& entry : entries) {
        switch (entry.kind) {
        case SideEntry::Kind::Header: {
            if (m_panelLayout->count() > 0)
                m_panelLayout->addSpacing(10);
            // A heading may repeat a menu text; its mnemonic mark means nothing here.
            const QString caption = QString(m_state.texts[*entry.text]).remove(QLatin1Char('&'));
            auto* heading = new widgets::LinkButton(widgets::LinkButton::Kind::Section, caption, {}, m_panel);
            heading->setObjectName(QStringLiteral("sectionHeader"));
            m_panelLayout->addWidget(heading);
            break;
        }
        case SideEntry::Kind::Link: {
            QAction* action = m_state.commands->Action(*entry.command);
            // A link that repeats a menu text leaves its key to the menu: Alt+S on the statistics tab
            // must open "Mail Service", not start the service.
            const QString caption = QString(m_state.texts[*entry.text]).remove(QLatin1Char('&'));
            auto* link = new widgets::LinkButton(widgets::LinkButton::Kind::Link, caption, {}, m_panel);
            link->setObjectName(QStringLiteral("link"));
            link->setIcon(action->icon());
            link->setEnabled(action->isEnabled());
            connect(action, &QAction::changed, link,
                    [link, action] { link->setEnabled(action->isEnabled()); });
            const Command command = *entry.command;
            connect(link, &QToolButton::clicked, this, [this, command] { m_state.commands->Run(command); });
            m_panelLayout->addWidget(link);
            break;
        }
        case SideEntry::Kind::Label: {
            auto* label = new QLabel(m_state.texts[*entry.text], m_panel);
            label->setWordWrap(true);
            m_panelLayout->addWidget(label);
            break;
        }
        case SideEntry::Kind::Control:
            entry.control->setParent(m_panel);
            m_panelLayout->addWidget(entry.control);
            break;
        }
    }
    m_panelLayout->addStretch(1);
}

void TabPage::SetMainList(RowList* list)
{
    m_mainList = list;
    findChild<QSplitter*>(QStringLiteral("listSplitter"))->insertWidget(0, list);
    connect(list, &RowList::selectedKeyChanged, this, [this](const QString& key) {
        if (!key.isEmpty()) {
            m_detailsShowRow = true;
            ShowDetails(key);
        } else if (m_details && m_detailsFollowSelection && m_detailsShowRow) {
            // Every refresh tells of its selection: a placeholder already shown is not rewritten.
            m_detailsShowRow = false;
            m_details->ShowMissing();
        }
    });
    // A double-click or Enter carries the command out; a single click only selects, whatever the
    // desktop's setting for activating items.
    const auto activate = [this] {
        if (m_activate)
            m_state.commands->Run(*m_activate);
    };
    connect(list, &QTreeWidget::itemDoubleClicked, this, activate);
    connect(list, &RowList::enterPressed, this, activate);
    connect(list, &RowList::deletePressed, this, [this] {
        if (m_delete)
            m_state.commands->Run(*m_delete);
        m_mainList->setFocus();
    });
    connect(list, &QWidget::customContextMenuRequested, this, &TabPage::OnContextMenu);
}

void TabPage::SetDetails(DetailsList* details, std::optional<Text> beforeSelection)
{
    m_details = details;
    m_detailsFollowSelection = beforeSelection.has_value();
    auto* splitter = findChild<QSplitter*>(QStringLiteral("listSplitter"));
    splitter->addWidget(details);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    if (beforeSelection)
        details->ShowAll(m_state.texts[*beforeSelection]);
}

void TabPage::OnContextMenu(const QPoint& position)
{
    if (m_context.empty())
        return;
    QMenu menu(this);
    for (const Command command : m_context)
        menu.addAction(m_state.commands->Action(command));
    if (m_submenuTitle) {
        QMenu* submenu = menu.addMenu(m_state.texts[*m_submenuTitle]);
        for (const Command command : m_submenu)
            submenu->addAction(m_state.commands->Action(command));
    }
    menu.exec(m_mainList->viewport()->mapToGlobal(position));
}

} // namespace calvetta::gui
