// The message drafts tab: the drafts that the editor saved, all or those of one list, and the commands
// that write a new message, edit, delete or send a draft. The main program never writes a draft; it
// reads their info lines, starts the editor on them and deletes them.
#pragma once

#include "gui/tabs/tab_page.h"

class QComboBox;

namespace calvetta::gui {

class DraftsTab : public TabPage
{
    Q_OBJECT

public:
    DraftsTab(AppState& state, QWidget* parent);

    void Refresh() override;
    QComboBox* listFilter() const { return m_filter; }

protected:
    void ShowDetails(const QString& key) override;

private:
    // The editor with these arguments; with no list yet, the new-list wizard is offered first.
    void StartEditor(const QStringList& arguments);
    // The editor on the selected draft, as `switches` say; `caption` names the command in the box
    // that asks for a selection.
    void StartEditorOnDraft(const QStringList& switches, Text caption);
    void DeleteSelected();

    QComboBox* m_filter = nullptr;
};

} // namespace calvetta::gui
