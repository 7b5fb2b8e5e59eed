// The picker of an ODBC data source. No driver manager here shows a dialog of its own, so this one lists
// the data sources that the machine's driver manager knows and takes a connect string as well: choosing
// a source puts its connect string into the edit, where it can be changed or replaced.
#pragma once

#include "wizard/pages/wizard_run.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace calvetta::wizard {

class OdbcSourceDialog final : public QDialog
{
    Q_OBJECT

public:
    OdbcSourceDialog(const WizardRun& run, QWidget* parent);

    // The connect string as the user left it, trimmed and without a leading "ODBC;".
    QString ConnectString() const;

private:
    void ListSources();
    void UpdateOk();

    const WizardRun& m_run;
    QTreeWidget* m_sources;
    QLineEdit* m_connect;
    QPushButton* m_ok = nullptr;
};

// Shows the picker; the chosen connect string, or empty when it was cancelled.
QString ChooseOdbcSource(const WizardRun& run, QWidget* owner);

} // namespace calvetta::wizard
