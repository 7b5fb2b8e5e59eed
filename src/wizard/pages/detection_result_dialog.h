// The small box that shows what provider detection found: the incoming and the outgoing server, or the
// text that says none was found (or that the address is one of webmail). It only shows; the servers
// are already in the sheet's data, and the next pages let the user change them.
#pragma once

#include "wizard/pages/wizard_run.h"

#include <QDialog>

class QLineEdit;

namespace calvetta::wizard {

class InfoAutodetect final : public QDialog
{
    Q_OBJECT

public:
    InfoAutodetect(const WizardRun& run, const QString& incoming, const QString& outgoing, QWidget* parent);

    QString IncomingText() const;
    QString OutgoingText() const;

private:
    QLineEdit* m_incoming;
    QLineEdit* m_outgoing;
};

} // namespace calvetta::wizard
