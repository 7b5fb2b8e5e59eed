// The statistics tab: the service's daily rows of the lists for a chosen day and the days before it,
// of all lists or one. A row opens that list's synchronisation log of that day.
#pragma once

#include "gui/tabs/tab_page.h"

class QCalendarWidget;
class QComboBox;

namespace calvetta::gui {

class StatsTab : public TabPage
{
    Q_OBJECT

public:
    StatsTab(AppState& state, QWidget* parent);

    void Refresh() override;

    QComboBox* listFilter() const { return m_filter; }
    QComboBox* rangeChoice() const { return m_range; }
    QCalendarWidget* calendar() const { return m_calendar; }

private:
    void ShowSyncLog();

    QComboBox* m_filter = nullptr;
    QComboBox* m_range = nullptr;
    QCalendarWidget* m_calendar = nullptr;
};

} // namespace calvetta::gui
