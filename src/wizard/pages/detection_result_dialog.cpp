#include "wizard/pages/detection_result_dialog.h"

#include "wizard/pages/page_fields.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvetta::wizard {

namespace {

QLineEdit* ShownServer(QWidget* parent, const char* objectName, const QString& text)
{
    auto* server = new QLineEdit(text, parent);
    server->setObjectName(QLatin1String(objectName));
    server->setReadOnly(true);
    server->setCursorPosition(0);
    // Wide enough for a long host name, or for the longer texts that stand in for one.
    const QFontMetrics metrics = server->fontMetrics();
    server->setMinimumWidth(
        std::max(metrics.horizontalAdvance(text) + 2 * metrics.height(), 50 * metrics.averageCharWidth()));
    return server;
}

} // namespace

InfoAutodetect::InfoAutodetect(const WizardRun& run, const QString& incoming, const QString& outgoing,
                               QWidget* parent)
    : QDialog(parent), m_incoming(ShownServer(this, "incomingServerEdit", incoming)),
      m_outgoing(ShownServer(this, "outgoingServerEdit", outgoing))
{
    setObjectName(QStringLiteral("detectionResultDialog"));
    setWindowTitle(run.T(Text::AutodetectCaption));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageText(this, run.T(Text::AutodetectIntro)));
    AddField(layout, run.T(Text::AutodetectIncomingLabel), m_incoming);
    AddField(layout, run.T(Text::AutodetectOutgoingLabel), m_outgoing);
    layout->addSpacing(SectionGap(this) / 2);
    layout->addWidget(PageHint(this, run.T(Text::AutodetectCheckLater)));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(run.T(Text::AutodetectOk), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    ok->setFocus();
}

QString InfoAutodetect::IncomingText() const
{
    return m_incoming->text();
}

QString InfoAutodetect::OutgoingText() const
{
    return m_outgoing->text();
}

} // namespace calvetta::wizard
