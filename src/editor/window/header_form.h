// The message's head above the six pages: the banner buttons, the list, the From line, the recipient
// form, the subject, the description and the Fields box with its three insert buttons, and the tab bar
// that switches between the text, the previews, the design view, the HTML source and the attachments.
// The form owns the six panels.
#pragma once

#include "editor/window/command_latch.h"
#include "editor/window/editor_workspace.h"
#include "storage/list_record.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace calvetta::widgets {
class LinkButton;
}

namespace calvetta::editor {

// The placeholders that the Fields box offers for a list, in the box's alphabetical order: "[EMAIL]"
// and "[<field>]" of each custom field; a linked list's address column is offered as "[EMAIL]".
QStringList FieldPlaceholders(const storage::CListRecord& list);

// The recipient's display name as typed, without "<", ">", "@", double quotes and "[EMAIL]".
QString CleanToName(const QString& typed);
// The recipient form of a display name: "\"name\" <[EMAIL]>", or "<[EMAIL]>" without a name.
QString ToFormOf(const QString& name);

class HeaderForm : public QWidget
{
    Q_OBJECT
public:
    HeaderForm(EditorWorkspace& workspace, QWidget* parent = nullptr);

    // Selects the page and shows it, running what leaving the old page and entering the new one runs.
    void ShowTab(EditorTab tab);
    EditorTab currentTab() const;
    // Selects and shows the page without running anything (loading a message, the first page).
    void SelectTabQuietly(EditorTab tab);

    // The chosen list: its position in the context's list chain, or -1; nullptr when none is chosen.
    int listIndex() const;
    const storage::CListRecord* selectedList() const;

    // Rebuilds the preview page that is showing, for the member it shows (after Open).
    void UpdatePreview();

    // A loaded message's head. The recipient's name edit gets the display name of `toForm`, which
    // runs the name's rules (and marks the message modified: the loader clears that).
    void ShowHead(const QString& subject, const QString& description, const QString& toForm);
    QString subject() const;
    QString description() const;
    QString toForm() const;
    // Chooses the last list of the chain whose identifier is `listId`, with its From line, sender name
    // and Fields box; without one the list box shows none and the rest stays. The position, or -1.
    int ChooseListOf(const QString& listId);

    // Banner 1085 shows whether the message carries the unsubscribe header.
    void UpdateUnsubscribeBanner();
    void ToggleUnsubscribeHeader();

    // A message of no list: no list, description, recipient or fields; no New, Open, Templates, Send
    // or Test banners.
    void RestrictForMessageMode();
    // Viewing only: nothing but the help buttons, the attachments list and the previews can be used.
    void RestrictForViewMode();

    QTabBar* tabBar() const { return m_tabs; }
    // Held while a command or a change of page runs; the window's commands and close take it too.
    CommandLatch& commands() { return m_commands; }

private:
    enum class Field
    {
        Content,
        Subject,
        To,
    };

    QWidget* BuildBanners();
    QWidget* BuildHead();
    void BuildPages();

    void OnListChanged(int index);
    void OnToChanged(const QString& typed);
    void InsertField(Field target);
    void InsertFieldInContent(const QString& placeholder);
    void ShowListFields(const storage::CListRecord& list);
    void OnTabChanged(int index);
    void SwitchTo(EditorTab tab);
    void PutTabBarAt(EditorTab tab);
    void LeaveTab(EditorTab tab);
    void EnterTab(EditorTab tab);
    void ShowPage(EditorTab tab);
    // The preview shows the message's head as the form holds it now, saved or not.
    void PutHeadIntoMessage();

    EditorWorkspace& m_workspace;
    EditorContext& m_context;
    std::vector<std::pair<int, widgets::LinkButton*>> m_banners; // by the caption's text number
    widgets::LinkButton* m_unsubscribeBanner = nullptr;
    QComboBox* m_list = nullptr;
    QLineEdit* m_fromLine = nullptr;
    QLineEdit* m_senderName = nullptr;
    QLineEdit* m_toForm = nullptr;
    QLineEdit* m_toName = nullptr;
    QLineEdit* m_subject = nullptr;
    QLineEdit* m_description = nullptr;
    QComboBox* m_fields = nullptr;
    std::vector<QPushButton*> m_insertButtons;
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_pages = nullptr;
    EditorTab m_current = EditorTab::Text;
    EditorTab m_shownTab = EditorTab::Text; // what the tab bar shows; m_current follows once left
    CommandLatch m_commands;
    bool m_quiet = false;
    bool m_designEntered = false;
};

} // namespace calvetta::editor
