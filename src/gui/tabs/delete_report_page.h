// The delete-report wizard: one page that names the selected report and offers four choices, from that
// report alone to all reports. Every choice wider than the selected report needs its confirmation box
// ticked, so that one click never deletes more than one report.
#pragma once

#include "gui/shell/app_state.h"
#include "gui/tabs/task_changes.h"
#include "storage/records.h"

#include <QWizardPage>

class QCheckBox;
class QRadioButton;

namespace calvetta::gui {

class DeleteReportPage : public QWizardPage
{
    Q_OBJECT

public:
    // `selected` holds what could be read of the report (only its TASKID when its row is gone) and
    // `listText` its list's name or LISTID.
    DeleteReportPage(AppState& state, storage::TaskRow selected, QString listText, QWidget* parent = nullptr);

    ReportDeletion choice() const;

    // Finish: refuses a wider choice without confirmation, else deletes, logs and lets the wizard end.
    bool validatePage() override;

private:
    void ChoiceChanged();

    AppState& m_state;
    storage::TaskRow m_selected;
    QString m_listText;
    std::vector<std::pair<ReportDeletion, QRadioButton*>> m_choices;
    QCheckBox* m_confirm = nullptr;
};

// Runs the wizard for the report, owned by `parent`. True when it ended with Finish.
bool RunDeleteReportWizard(AppState& state, const QString& taskId, QWidget* parent);

} // namespace calvetta::gui
