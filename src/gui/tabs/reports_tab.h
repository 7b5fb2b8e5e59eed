// The reports tab: the finished mailings of all lists or of one, the figures of the selected one in the
// details pane, and the commands show report, delete report, retry unsent and customize the report
// template.
#pragma once

#include "gui/tabs/tab_page.h"

class QComboBox;

namespace calvetta::gui {

class ReportsTab : public TabPage
{
    Q_OBJECT

public:
    ReportsTab(AppState& state, QWidget* parent = nullptr);

    void Refresh() override;

protected:
    void ShowDetails(const QString& taskId) override;

private:
    // The subject that the row of the mailing shows, for a message about it.
    QString SubjectOf(const QString& taskId) const;
    // Entry 0 is every list, then the lists in chain order; the choice is kept by LISTID.

    void ShowReport();
    void RetryUnsent();
    void DeleteReport();
    void CustomizeTemplate();

    QComboBox* m_listFilter = nullptr;
};

} // namespace calvetta::gui
