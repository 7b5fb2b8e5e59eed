#include "wizard/pages/odbc_source_dialog.h"

#include "platform/database/odbc_catalog.h"
#include "widgets/fonts.h"
#include "wizard/outside_source.h"
#include "wizard/pages/page_fields.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace calvetta::wizard {

OdbcSourceDialog::OdbcSourceDialog(const WizardRun& run, QWidget* parent)
    : QDialog(parent), m_run(run), m_sources(new QTreeWidget(this)), m_connect(new QLineEdit(this))
{
    setObjectName(QStringLiteral("odbcSourceDialog"));
    setWindowTitle(run.T(Text::OdbcPickerTitle));
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(PageText(this, run.T(Text::OdbcPickerHint)));
    m_sources->setObjectName(QStringLiteral("dataSourceList"));
    m_sources->setHeaderLabels({run.T(Text::OdbcSourceNameHeading), run.T(Text::OdbcSourceDriverHeading)});
    m_sources->setRootIsDecorated(false);
    m_sources->setFont(widgets::RoleFont(widgets::FontRole::List));
    m_sources->header()->setSectionResizeMode(QHeaderView::Stretch);
    AddField(layout, run.T(Text::OdbcSourcesLabel), m_sources);
    layout->setStretchFactor(m_sources, 1);
    m_connect->setObjectName(QStringLiteral("dataSourceConnectEdit"));
    m_connect->setMaxLength(1024);
    m_connect->setFont(widgets::RoleFont(widgets::FontRole::Text));
    AddField(layout, run.T(Text::SourceConnectStringLabel), m_connect);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("dataSourceOkButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("dataSourceCancelButton"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    connect(m_sources, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (current && !current->isDisabled())
            m_connect->setText(DataSourceConnectString(current->text(0)));
    });
    connect(m_sources, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (!item->isDisabled())
            accept();
    });
    connect(m_connect, &QLineEdit::textChanged, this, &OdbcSourceDialog::UpdateOk);

    ListSources();
    UpdateOk();
    resize(620, 420);
}

void OdbcSourceDialog::ListSources()
{
    for (const db::OdbcDataSource& source : db::OdbcDataSources())
        new QTreeWidgetItem(m_sources, {source.name, source.driver});
    if (m_sources->topLevelItemCount() == 0) {
        // Said in the list itself, where the user looks for the sources.
        auto* none = new QTreeWidgetItem(m_sources, {m_run.T(Text::OdbcNoSources)});
        none->setDisabled(true);
        none->setFirstColumnSpanned(true);
    }
}

void OdbcSourceDialog::UpdateOk()
{
    m_ok->setEnabled(!ConnectString().isEmpty());
}

QString OdbcSourceDialog::ConnectString() const
{
    return WithoutOdbcPrefix(m_connect->text().trimmed()).trimmed();
}

QString ChooseOdbcSource(const WizardRun& run, QWidget* owner)
{
    OdbcSourceDialog dialog(run, owner);
    return dialog.exec() == QDialog::Accepted ? dialog.ConnectString() : QString();
}

} // namespace calvetta::wizard
