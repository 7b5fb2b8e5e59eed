#include "gui/tabs/stats_tab.h"

#include "gui/tabs/list_filter.h"
#include "gui/tabs/stats_days.h"
#include "platform/clock.h"
#include "texts/tavo_texts.h"
#include "widgets/language_start.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTime>
#include <QFile>

namespace calvetta::gui {

namespace {

// Column width slots S1 to S7 of the settings.
constexpr int kFirstWidthSlot = 21;
// Five days before and with the chosen one, at start.
constexpr int kStartRange = 1;

std::vector<ListColumn> Columns()
{
    std::vector<ListColumn> columns{{Text::StatsDayColumn, kFirstWidthSlot},
                                    {Text::StatsListColumn, kFirstWidthSlot + 1}};
    for (int i = 0; i < 5; ++i)
        columns.push_back({TextAfter(Text::StatsMembersColumn, i), kFirstWidthSlot + 2 + i, true});
    return columns;
}

} // namespace

StatsTab::StatsTab(AppState& state, QWidget* parent) : TabPage(state, View::Stats, parent)
{
    setObjectName(QStringLiteral("statsTab"));
    state.commands->Handle(Command::ShowDetails, [this] { ShowSyncLog(); });

    m_filter = new QComboBox(this);
    m_filter->setObjectName(QStringLiteral("statsListFilter"));
    FillListFilter(*m_filter, state);
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("statsCalendar"));
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The panel is narrow: whole day names would be cut.
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    // Month and day names in the program's language, not the session's.
    m_calendar->setLocale(widgets::LanguageLocale(state.settings.language));
    m_calendar->setSelectedDate(Clock::Now().date());
    m_range = new QComboBox(this);
    m_range->setObjectName(QStringLiteral("statsRange"));
    for (const Text text : TextRange(Text::RangeOneDay, Text::RangeThreeHundredDays))
        m_range->addItem(state.texts[text]);
    m_range->setCurrentIndex(kStartRange);

    using E = SideEntry;
    SetSidePanel({
        E::HeaderOf(Text::StatsPanelHeader),
        E::LabelOf(Text::StatsPanelList),
        E::ControlOf(m_filter),
        E::LabelOf(Text::StatsPanelDay),
        E::ControlOf(m_calendar),
        E::LabelOf(Text::StatsPanelRange),
        E::ControlOf(m_range),
        E::HeaderOf(Text::PopupService),
        E::LinkTo(Text::MenuStartService, Command::StartService),
        E::LinkTo(Text::MenuStopService, Command::StopService),
        E::LinkTo(Text::MenuSynchronize, Command::Synchronize),
    });
    auto* list = new RowList(state, Columns(), this);
    list->setObjectName(QStringLiteral("statsList"));
    SetMainList(list);
    SetActivateCommand(Command::ShowDetails);
    SetContextCommands({Command::ShowDetails});

    connect(m_filter, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    connect(m_range, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, [this] { Refresh(); });
    // The lists' refresh refreshes this tab afterwards; here the filter only goes back to all lists.
    state.AddListsListener([this] { FillListFilter(*m_filter, m_state); });
    state.SetRefresher(View::Stats, [this] { Refresh(); });
}

void StatsTab::Refresh()
{
    RowList* list = mainList();
    list->BeginFill();
    if (db::Connection* database = m_state.database()) {
        const DayRange range = RangeEndingOn(m_calendar->selectedDate(), m_range->currentIndex());
        for (const storage::StatRow& row : ReadStatRows(*database, FilterListId(*m_filter), range)) {
            const storage::CListRecord* owner = m_state.lists.Find(row.LISTID);
            list->AddRow(StatKey(row),
                         {QDateTime::fromSecsSinceEpoch(row.STATDATE).toString(QStringLiteral("yyyy-MM-dd")),
                          owner ? owner->main.name : row.LISTID, QString::number(row.STAT_TOTALALL),
                          QString::number(row.STAT_ADDED), QString::number(row.STAT_REMOVED),
                          QString::number(row.STAT_RETURNED), QString::number(row.STAT_ADDPEND)},
                         QIcon::fromTheme(QStringLiteral("view-statistics")));
        }
    }
    list->EndFill();
}

void StatsTab::ShowSyncLog()
{
    m_state.SelectTab(View::Stats);
    const QString key = mainList()->CurrentKey();
    if (key.isEmpty()) {
        m_state.ShowInfo(m_state.texts[Text::ShowStatsDetailsCaption],
                         m_state.texts[Text::NoStatsRowSelected]);
        return;
    }
    const auto log = SyncLogOf(key);
    if (!log)
        return;
    const storage::CListRecord* owner = m_state.lists.Find(log->listId);
    const QString listName = owner ? owner->main.name : m_state.texts[Text::UnknownListName];
    const QString path = m_state.dataFolder() + QStringLiteral("sync/%1.txt").arg(key);
    if (!QFile(path).open(QIODevice::ReadOnly)) {
        m_state.ShowInfo(log->dayText, m_state.texts[Text::NoSyncLog]);
        return;
    }
    m_state.RunTextCommand(m_state.texts[Text::ShowSyncLogCommand],
                           {m_state.programFolder(), m_state.dataFolder(), key, log->dayText, listName});
}

} // namespace calvetta::gui
