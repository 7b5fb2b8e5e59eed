#include "gui/update/update_manager.h"

#include "gui/tabs/tab_page.h"
#include "texts/tavo_texts.h"
#include "widgets/fonts.h"
#include "widgets/static_header.h"

#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace calvetta::gui {

namespace {

constexpr int kReleaseMonth = 10;
constexpr int kReleaseYear = 2023;
constexpr int kIconSize = 48;
// Wide enough for the longest row of details on one line.
constexpr int kDialogWidthChars = 110;

struct VersionRow
{
    Text label;
    QString value;
};

std::vector<VersionRow> VersionRows(const AppState& state)
{
    const QDate today = QDate::currentDate();
    return {
        {Text::InstalledVersionRow, kVersionText},
        {Text::ReleaseRow, MonthAndYear(kReleaseMonth, kReleaseYear)},
        {Text::TodayRow, MonthAndYear(today.month(), today.year())},
        {Text::UpdateSourceRow, state.Text(Text::UpdateSourceDetail)},
        {Text::DownloadRow, state.Text(Text::DownloadDetail)},
    };
}

} // namespace

QString MonthAndYear(int month, int year)
{
    return QStringLiteral("%1/%2").arg(month, 2, 10, QLatin1Char('0')).arg(year);
}

bool SetAutoUpdate(AppState& state, bool on)
{
    const bool before = state.settings.autoUpdate;
    state.settings.autoUpdate = on;
    if (state.settings.SaveAutoUpdate())
        return true;
    state.settings.autoUpdate = before;
    return false;
}

UpdateManager::UpdateManager(AppState& state, std::function<void(QWidget*)> checkUpdate, QWidget* parent)
    : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("updateManager"));
    setWindowTitle(state.Text(Text::UpdateManagerCaption));
    const QIcon updateIcon = QIcon::fromTheme(QStringLiteral("system-software-update"));
    setWindowIcon(updateIcon);

    auto* heading = new widgets::StaticHeader(state.Text(Text::UpdateManagerHeading), this);
    heading->setObjectName(QStringLiteral("updateHeading"));
    auto* icon = new QLabel(this);
    icon->setPixmap(updateIcon.pixmap(kIconSize, kIconSize));
    auto* version = new QLabel(kProductName + QLatin1Char(' ') + kVersionText, this);
    version->setObjectName(QStringLiteral("versionLabel"));

    std::vector<Text> labels;
    const std::vector<VersionRow> rows = VersionRows(state);
    for (const VersionRow& row : rows)
        labels.push_back(row.label);
    auto* list = new DetailsList(state, Text::UpdateInfoColumn, Text::UpdateDetailColumn, labels, this);
    list->setObjectName(QStringLiteral("versionRows"));
    list->setFont(widgets::RoleFont(widgets::FontRole::List));
    for (std::size_t row = 0; row < rows.size(); ++row)
        list->SetValue(static_cast<int>(row), rows[row].value);

    auto* checkAtStart = new QCheckBox(state.Text(Text::CheckAtStartBox), this);
    checkAtStart->setObjectName(QStringLiteral("checkAtStartBox"));
    checkAtStart->setChecked(state.settings.autoUpdate);
    connect(checkAtStart, &QCheckBox::toggled, this, [this, checkAtStart](bool on) {
        if (SetAutoUpdate(m_state, on))
            return;
        // The next start reads the file: the box shows what it will find there.
        m_state.dialogs.ShowError(
            this, m_state.Text(Text::UpdateManagerCaption),
            m_state.texts.Format(Text::AutoUpdateNotSaved, {m_state.settings.sharedSettingsPath}));
        const QSignalBlocker quiet(checkAtStart);
        checkAtStart->setChecked(!on);
    });

    auto* check = new QPushButton(state.Text(Text::CheckUpdateButton), this);
    check->setObjectName(QStringLiteral("checkUpdateButton"));
    connect(check, &QPushButton::clicked, this, [this, checkUpdate] { checkUpdate(this); });
    auto* close = new QPushButton(state.Text(Text::UpdateManagerClose), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    for (QWidget* control : std::initializer_list<QWidget*>{version, checkAtStart, check, close})
        control->setFont(widgets::RoleFont(widgets::FontRole::Text));

    auto* layout = new QGridLayout(this);
    layout->addWidget(heading, 0, 0);
    layout->addWidget(icon, 0, 1, 2, 1, Qt::AlignRight | Qt::AlignTop);
    layout->addWidget(version, 1, 0);
    layout->addWidget(list, 2, 0, 1, 2);
    layout->addWidget(checkAtStart, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(check, 2);
    buttons->addWidget(close, 1);
    layout->addLayout(buttons, 4, 0, 1, 2);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(0, 1);
    setMinimumWidth(fontMetrics().averageCharWidth() * kDialogWidthChars);
}

} // namespace calvetta::gui
