// The tasks tab: the mailings still to be sent (waiting, being sent, paused by the list's sending limit)
// with the commands send now and cancel, and below them the service's status rows, which the shell's
// service poll writes.
#pragma once

#include "gui/tabs/tab_page.h"

#include <map>

namespace calvetta::gui {

class TasksTab : public TabPage
{
    Q_OBJECT

public:
    TasksTab(AppState& state, QWidget* parent = nullptr);

    void Refresh() override;

private:
    void SendNow();
    void Cancel();
    // Tells the user that a change of the mailing did not reach the database.
    void ReportFailedChange(const QString& subject, const db::DatabaseError& error);

    // The STATUS each row showed at the last refresh: send now refuses on what the user saw.
    std::map<QString, std::int32_t> m_shownStatus;
    std::map<QString, QString> m_shownSubject;
};

} // namespace calvetta::gui
