// The pickers and the test open of the data-source page. The source is proven on the worker because an
// unreachable server keeps a driver waiting; the page stays responsive meanwhile and Cancel ends it.
#include "wizard/pages/data_source_page.h"

#include "platform/database/odbc_catalog.h"
#include "widgets/fonts.h"
#include "widgets/icon_list_box.h"
#include "wizard/pages/odbc_source_dialog.h"
#include "wizard/pages/page_fields.h"
#include "wizard/pages/page_worker.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace calvetta::wizard {

namespace {

// The rows of the kind list, in their order.
struct KindRow
{
    SourceKind kind;
    Text caption;
    const char* icon;
};

constexpr KindRow kKindRows[] = {
    {SourceKind::AccessFile, Text::SourceKindAccess, "application-vnd.ms-access"},
    {SourceKind::ExcelFile, Text::SourceKindExcel, "x-office-spreadsheet"},
    {SourceKind::OdbcSource, Text::SourceKindOdbc, "network-server"},
};

const QString kAccessFilter = QStringLiteral("MS Access (*.mdb *.accdb)");
const QString kExcelFilter = QStringLiteral("MS Excel (*.xls *.xlsx *.xlsb *.xlsm)");

constexpr int kKindIconSize = 48;

struct SourceTest
{
    SourceRefusal refusal = SourceRefusal::None;
    QString detail;
};

SourceTest Test(const QString& connectString)
{
    SourceTest test;
    test.refusal = TestSource(connectString, &test.detail);
    return test;
}

// Opens the picker of a row when the user presses Enter or Space on it, as a click does.
class KindKeys final : public QObject
{
public:
    KindKeys(QListWidget* list, std::function<void(int)> pick) : QObject(list), m_list(list), m_pick(pick) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) ||
            m_list->currentRow() < 0)
            return false;
        m_pick(m_list->currentRow());
        return true;
    }

private:
    QListWidget* m_list;
    std::function<void(int)> m_pick;
};

} // namespace

Wizard6::Wizard6(WizardRun& run, NewListData& data)
    : WizardPage(run, "dataSourcePage", Text::SourcePageHeading), m_data(data),
      m_kinds(new widgets::IconListBox(this)), m_connect(new QLineEdit(this)), m_expert(new QCheckBox(this)),
      m_status(new QLabel(this))
{
    chooseFile = [](QWidget* owner, const QString& caption, const QString& filter) {
        return QFileDialog::getOpenFileName(owner, caption, {}, filter);
    };
    chooseDataSource = [&run](QWidget* owner) { return ChooseOdbcSource(run, owner); };
    installedDrivers = [] { return db::InstalledOdbcDrivers(); };
    SetHelp(Text::SourceHelp, Text::SourceHelpAddress);

    Body()->addWidget(PageText(this, T(Text::SourcePageIntro)));
    m_kinds->setObjectName(QStringLiteral("sourceKindList"));
    m_kinds->setFont(widgets::RoleFont(widgets::FontRole::List));
    QStringList icons;
    for (const KindRow& row : kKindRows)
        icons << QLatin1String(row.icon);
    m_kinds->SetIconNames(icons);
    m_kinds->setIconSize(QSize(kKindIconSize, kKindIconSize));
    for (int i = 0; i < int(std::size(kKindRows)); ++i)
        m_kinds->AddString(T(kKindRows[i].caption), i);
    AddField(Body(), T(Text::SourceKindLabel), m_kinds);
    Body()->setStretchFactor(m_kinds, 1);
    connect(m_kinds, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { Pick(m_kinds->row(item)); });
    m_kinds->installEventFilter(new KindKeys(m_kinds, [this](int row) { Pick(row); }));

    m_connect->setObjectName(QStringLiteral("connectStringEdit"));
    m_connect->setMaxLength(1024);
    m_connect->setFont(widgets::RoleFont(widgets::FontRole::Text));
    AddField(Body(), T(Text::SourceConnectStringLabel), m_connect);
    connect(m_connect, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_data.draft.connectString = text.trimmed();
        UpdateButtons();
    });

    m_expert->setObjectName(QStringLiteral("expertModeCheck"));
    m_expert->setText(T(Text::ExpertMode));
    Body()->addWidget(m_expert);
    connect(m_expert, &QCheckBox::toggled, this, &Wizard6::ApplyExpertMode);

    m_status->setObjectName(QStringLiteral("sourceStatusLabel"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status->hide();
    Body()->addWidget(m_status);
}

void Wizard6::Activate()
{
    // Only the linked path leads here, also when the list-kind page is not the way the user came.
    m_data.draft.linked = true;
    m_proven.clear();
    m_status->hide();
    ShowConnectString();
    ApplyExpertMode();
    UpdateButtons();
}

bool Wizard6::Complete() const
{
    return !m_connect->text().trimmed().isEmpty();
}

bool Wizard6::validatePage()
{
    const QString connectString = m_connect->text().trimmed();
    m_data.draft.connectString = connectString;
    if (!m_proven.isEmpty() && m_proven == connectString)
        return true;
    TestThenGoOn(connectString);
    return false;
}

void Wizard6::Pick(int row)
{
    if (row < 0 || row >= int(std::size(kKindRows)) || Busy())
        return;
    const SourceKind kind = kKindRows[row].kind;
    if (kind == SourceKind::OdbcSource)
        PickOdbc();
    else
        PickFile(kind);
}

void Wizard6::PickFile(SourceKind kind)
{
    const bool access = kind == SourceKind::AccessFile;
    const QString path = chooseFile(this, T(access ? Text::SourceKindAccess : Text::SourceKindExcel),
                                    access ? kAccessFilter : kExcelFilter);
    if (!path.isEmpty()) {
        // The path as chosen: a file system that tells case apart finds only that name.
        m_data.draft.sourceKind = kind;
        m_data.draft.sourcePath = path;
        m_data.draft.connectString = FileConnectString(kind, path, installedDrivers());
        if (m_data.draft.connectString.isEmpty())
            m_run.dialogs.ShowInfo(this, T(Text::DataSourceCaption), kNoDriverMessage);
        ShowConnectString();
    }
    UpdateButtons();
}

void Wizard6::PickOdbc()
{
    const QString connectString = chooseDataSource(this);
    if (connectString.isEmpty()) {
        m_run.dialogs.ShowError(this, T(Text::DataSourceCaption), T(Text::DataSourceNotOpened));
        return;
    }
    RunOnWorker<SourceTest>(
        *this, *m_status, T(Text::TestingSource), [connectString] { return Test(connectString); },
        [this, connectString](const WorkerResult<SourceTest>& read) {
            if (read.value->refusal == SourceRefusal::None)
                return TakeOdbcSource(connectString);
            ShowDetail(read.value->detail);
            m_run.dialogs.ShowError(this, T(Text::DataSourceCaption), T(Text::DataSourceNotOpened));
        });
}

void Wizard6::TakeOdbcSource(const QString& connectString)
{
    m_data.draft.sourceKind = SourceKind::OdbcSource;
    m_data.draft.sourcePath = connectString;
    m_data.draft.connectString = connectString;
    ShowConnectString();
    UpdateButtons();
}

void Wizard6::ShowConnectString()
{
    m_connect->setText(m_data.draft.connectString);
}

void Wizard6::ShowDetail(const QString& detail)
{
    m_status->setText(detail);
    m_status->setVisible(!detail.isEmpty());
}

void Wizard6::ApplyExpertMode()
{
    m_connect->setReadOnly(!m_expert->isChecked());
}

void Wizard6::TestThenGoOn(const QString& connectString)
{
    RunOnWorker<SourceTest>(
        *this, *m_status, T(Text::TestingSource), [connectString] { return Test(connectString); },
        [this, connectString](const WorkerResult<SourceTest>& read) {
            const SourceTest& test = *read.value;
            if (test.refusal == SourceRefusal::None) {
                m_proven = connectString;
                wizard()->next();
                return;
            }
            ShowDetail(test.detail);
            if (test.refusal == SourceRefusal::SpreadsheetNotOpened)
                m_run.dialogs.ShowInfo(this, T(Text::SpreadsheetCaption), T(Text::SpreadsheetNotOpened));
            else
                m_run.dialogs.ShowError(this, T(Text::SourceNotOpenedCaption), T(Text::SourceNotOpened));
        });
}

} // namespace calvetta::wizard
