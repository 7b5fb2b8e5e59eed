// The member-lists tab: one row per mailing list, the ten lines of the selected list's details, and the
// links to every command on lists. Its refresh reloads the chain of list definitions for the whole
// program, so the other tabs' list filters and the statistics follow it.
#pragma once

#include "gui/tabs/tab_page.h"

#include <memory>
#include <optional>

#include <QStringList>

namespace calvetta::gui {

class ListCommands;

class ListsTab : public TabPage
{
    Q_OBJECT

public:
    ListsTab(AppState& state, QWidget* parent);
    ~ListsTab() override;

    void Refresh() override;

    // The LISTID of the first selected row, or empty.
    QString SelectedListId() const;

protected:
    void ShowDetails(const QString& key) override;

private:
    std::unique_ptr<ListCommands> m_commands;
    // The lists of the last refresh; none before the first.
    std::optional<QStringList> m_shownIds;
};

} // namespace calvetta::gui
