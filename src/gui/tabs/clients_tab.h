// The external clients tab: the accounts that may send a message to a list by mail, the details of the
// selected one, and the commands that create and delete accounts and edit the three messages that the
// service sends to clients.
#pragma once

#include "gui/tabs/tab_page.h"

namespace calvetta::gui {

class ClientsTab : public TabPage
{
    Q_OBJECT

public:
    ClientsTab(AppState& state, QWidget* parent);

    void Refresh() override;

protected:
    void ShowDetails(const QString& key) override;

private:
    // The account sheet of the selected client.
    void EditSelected();
    void DeleteSelected();
    // The editor on one of the shared client messages of the data folder's default folder.
    void EditClientMessage(const QString& fileName);
};

} // namespace calvetta::gui
