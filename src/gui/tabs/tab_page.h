// The parts that every tab of the main view is made of: a side panel of commands on the left, the main
// list of the tab's rows, and on most tabs a details list below it. A tab subclass only says what its
// panel holds, fills its rows by key and writes its details; the selection, the sorting, the Delete key,
// the double-click and the context menu work the same on every tab.
#pragma once

#include "gui/shell/app_state.h"
#include "gui/shell/commands.h"
#include "texts/tavo_texts.h"

#include <optional>
#include <vector>

#include <QIcon>
#include <QTreeWidget>
#include <QWidget>

class QVBoxLayout;

namespace calvetta::gui {

// The texts numbered from `first` to `last`, in order: the labels of a details list, say.
std::vector<Text> TextRange(Text first, Text last);
// The text `offset` numbers after `first`.
inline Text TextAfter(Text first, int offset)
{
    return static_cast<Text>(static_cast<int>(first) + offset);
}

// A column of a main list: its header text, the index of its width in the settings' 28 column widths,
// and whether it holds numbers (right-aligned, sorted as numbers).
struct ListColumn
{
    Text headerText;
    int widthSlot;
    bool numeric = false;
};

// The main list of a tab. Each row carries a key (a LISTID, a TASKID, a draft's path ...), so that a
// command acts on the row's item, however the list is sorted, and a refresh keeps the same items
// selected wherever they now stand.
class RowList : public QTreeWidget
{
    Q_OBJECT

public:
    RowList(AppState& state, std::vector<ListColumn> columns, QWidget* parent = nullptr);

    // A refill: BeginFill remembers the selected keys and empties the list, AddRow adds a row, EndFill
    // sorts by the column and direction last chosen and selects again the rows whose keys were selected.
    void BeginFill();
    QTreeWidgetItem* AddRow(const QString& key, const QStringList& values, const QIcon& icon = {});
    void EndFill();

    static QString KeyOf(const QTreeWidgetItem* item);
    // The key of the first selected row (in list order), or empty.
    QString CurrentKey() const;
    QStringList SelectedKeys() const;
    void SelectKey(const QString& key);
    // The row of the key, or null.
    QTreeWidgetItem* ItemOf(const QString& key) const;

    // Writes the present widths of the columns into the settings (the window does this when it closes).
    void StoreWidths();

Q_SIGNALS:
    void selectedKeyChanged(const QString& key); // empty when nothing is selected
    void deletePressed();
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    AppState& m_state;
    std::vector<ListColumn> m_columns;
    QStringList m_keptKeys;
    bool m_filling = false;
};

// A list of labelled values below the main list. What is not known reads as the "missing" text (460),
// so the pane never shows another row's values.
class DetailsList : public QTreeWidget
{
    Q_OBJECT

public:
    DetailsList(AppState& state, Text labelHeader, Text valueHeader, const std::vector<Text>& rowLabels,
                QWidget* parent = nullptr);

    void SetValue(int row, const QString& value);
    QString Value(int row) const;
    // Every value reads as text 460.
    void ShowMissing();
    void ShowAll(const QString& text);

    // Tall enough for every row, whatever the font and its icons: the pane never scrolls.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

private:
    AppState& m_state;
};

// One entry of a side panel, top to bottom.
struct SideEntry
{
    enum class Kind
    {
        Header, // a section heading
        Link,   // carries out a command
        Label,  // a caption above a control
        Control,
    };
    Kind kind;
    std::optional<Text> text;
    std::optional<Command> command;
    QWidget* control = nullptr;

    static SideEntry HeaderOf(Text text) { return {Kind::Header, text, std::nullopt, nullptr}; }
    static SideEntry LinkTo(Text text, Command command) { return {Kind::Link, text, command, nullptr}; }
    static SideEntry LabelOf(Text text) { return {Kind::Label, text, std::nullopt, nullptr}; }
    static SideEntry ControlOf(QWidget* control)
    {
        return {Kind::Control, std::nullopt, std::nullopt, control};
    }
};

class TabPage : public QWidget
{
    Q_OBJECT

public:
    TabPage(AppState& state, View view, QWidget* parent = nullptr);

    View view() const { return m_view; }
    RowList* mainList() const { return m_mainList; }
    DetailsList* details() const { return m_details; }

    // Refills the tab from the database.
    virtual void Refresh() = 0;

protected:
    // The tab's parts, set once by the subclass's constructor. The icons of the links are those of
    // their commands' actions.
    void SetSidePanel(const std::vector<SideEntry>& entries);
    void SetMainList(RowList* list);
    // A details list that follows the selection shows the tab's own text ("No list selected") until a
    // row is first chosen, and text 460 whenever the selection is cleared after that. One given no such
    // text (the service rows of the tasks tab) does not follow the selection and is left to its writer.
    void SetDetails(DetailsList* details, std::optional<Text> beforeSelection);
    // Double-click or Enter on a row, the Delete key, and the commands of the context menu.
    void SetActivateCommand(Command command) { m_activate = command; }
    void SetDeleteCommand(Command command) { m_delete = command; }
    void SetContextCommands(std::vector<Command> commands) { m_context = std::move(commands); }
    // A submenu at the end of the context menu, as the main menu has it.
    void SetContextSubmenu(Text title, std::vector<Command> commands)
    {
        m_submenuTitle = title;
        m_submenu = std::move(commands);
    }

    // Called when a row is selected; when the selection is cleared the details show text 460 by
    // themselves.
    virtual void ShowDetails(const QString& key) { (void)key; }

    AppState& m_state;

private:
    void OnContextMenu(const QPoint& position);

    View m_view;
    QVBoxLayout* m_panelLayout = nullptr;
    QWidget* m_panel = nullptr;
    RowList* m_mainList = nullptr;
    DetailsList* m_details = nullptr;
    bool m_detailsFollowSelection = true;
    bool m_detailsShowRow = false; // the details hold a row's values, not a placeholder
    std::optional<Command> m_activate;
    std::optional<Command> m_delete;
    std::vector<Command> m_context;
    std::optional<Text> m_submenuTitle;
    std::vector<Command> m_submenu;
};

} // namespace calvetta::gui
