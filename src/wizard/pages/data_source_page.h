// The first page of a linked list: the kind of its outside source, chosen from a list that opens the
// picker of that kind (an Access file, a spreadsheet file, an ODBC data source), and the connect string
// that the picker made, which the expert mode lets the user edit. Next opens the source once, on the
// page's worker, and lets the user on only when it opened.
#pragma once

#include "wizard/pages/new_list_sheet.h"
#include "wizard/pages/wizard_page.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace calvetta::widgets {
class IconListBox;
}

namespace calvetta::wizard {

class Wizard6 final : public WizardPage
{
    Q_OBJECT

public:
    Wizard6(WizardRun& run, NewListData& data);

    // The pickers' windows, which a test replaces: the open-file dialog (caption and name filter; the
    // chosen path or empty), the ODBC source picker (the connect string or empty), and the drivers
    // that the driver manager has installed.
    std::function<QString(QWidget* owner, const QString& caption, const QString& filter)> chooseFile;
    std::function<QString(QWidget* owner)> chooseDataSource;
    std::function<QStringList()> installedDrivers;

    void Activate() override;
    bool Complete() const override;
    bool validatePage() override;

private:
    void Pick(int row);
    void PickFile(SourceKind kind);
    void PickOdbc();
    void TakeOdbcSource(const QString& connectString);
    void ShowConnectString();
    void ApplyExpertMode();
    // The driver's words after a refusal, under the connect string.
    void ShowDetail(const QString& detail);
    void TestThenGoOn(const QString& connectString);

    NewListData& m_data;
    widgets::IconListBox* m_kinds;
    QLineEdit* m_connect;
    QCheckBox* m_expert;
    QLabel* m_status;
    // The connect string whose test open succeeded last; Next lets that one through at once.
    QString m_proven;
};

} // namespace calvetta::wizard
