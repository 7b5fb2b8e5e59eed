// How long the main program takes to show its window on a large installation: 100 lists and 5,000 sent
// mailings. The clock runs from reading the settings to the window's first frame on the screen, as a
// user waits for it, and the time is printed against the 0.3 s it may take.
//
//   bench_main_window            (starts a private X display for the window)
#include "gui/shell/main_window.h"

#include "bench_installation.h"
#include "bench_support.h"
#include "gui/shell/app_state.h"
#include "gui/shell/commands.h"
#include "gui/tabs/tabs.h"
#include "platform/database/connect_string.h"
#include "platform/paths.h"
#include "storage/recordsets.h"
#include "support/display_server.h"
#include "support/temp_folder.h"
#include "widgets/dialogs.h"

#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QTest>

namespace {

using namespace calvetta;

constexpr int kLists = 100;
constexpr int kReports = 5000;
constexpr double kBudgetSeconds = 0.3;
constexpr std::int64_t kFirstDay = 1'700'000'000;

void FillDatabase(const QString& file)
{
    auto database = storage::CreateSystemDatabase(file);
    db::Transaction transaction(*database, db::TransactionKind::Write);
    bench::AddLists(*database, kLists, [](storage::ALISTDB& list, int i) {
        list.LISTDESC = QStringLiteral("A list of the benchmark");
        list.DBRECIPIS = 1000 + i;
    });
    storage::ATASKS tasks(*database);
    tasks.OpenBySendDate();
    for (int i = 0; i < kReports; ++i) {
        tasks.AddNew();
        tasks.TASKID = QStringLiteral("T%1").arg(i, 5, 10, QLatin1Char('0'));
        tasks.LISTID = QStringLiteral("L%1").arg(i % kLists, 3, 10, QLatin1Char('0'));
        tasks.USERID = QStringLiteral("0");
        tasks.STATUS = 2;
        tasks.RECIPS = 1000;
        tasks.SENT = 1000;
        tasks.ERRORS = i % 7;
        tasks.SEND_DATE = tasks.START_DATE = kFirstDay + std::int64_t{i} * 3600;
        tasks.END_DATE = tasks.START_DATE + 900;
        tasks.SUBJECT = QStringLiteral("Issue %1 of the month").arg(i);
        tasks.Update();
    }
    transaction.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    testing::DisplayServer::StartForThisProcess();
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    testing::TempFolder folder;
    // A client installation: no service to ask.
    bench::MakeInstallation(folder, {"send", "msg", "logs", "spool", "sync"}, &FillDatabase, true);

    const bench::Clock::time_point start = bench::Clock::now();
    storage::ProgramSettings settings(LocalSettingsPath());
    settings.LoadConfig();
    settings.programFolder = ProgramFolder() + QStringLiteral("../bin/");
    storage::LanguageTexts texts;
    texts.Load(settings.programFolder + settings.language);
    widgets::MessageBoxDialogs dialogs;
    gui::AppState state(settings, texts, dialogs);
    gui::Commands commands;
    state.commands = &commands;
    state.OpenDatabase();
    gui::MainWindow window(state, &gui::MakeTabs);
    window.show();
    const bool shown = QTest::qWaitForWindowExposed(&window);
    const double seconds = bench::SecondsSince(start);

    std::printf(
        "main window with %d lists and %d reports: %s after %.3f s (%.2f of the %.1f s it may take)\n",
        kLists, kReports, shown ? "shown" : "NOT shown", seconds, seconds / kBudgetSeconds, kBudgetSeconds);
    // Where the time goes: each tab's refresh again, as the service's refresh requests run them.
    for (const auto& [view, name] :
         {std::pair{gui::View::Lists, "lists and statistics"}, std::pair{gui::View::Reports, "reports"},
          std::pair{gui::View::Tasks, "tasks"}, std::pair{gui::View::Drafts, "drafts"},
          std::pair{gui::View::Clients, "clients"}}) {
        const bench::Clock::time_point refreshStart = bench::Clock::now();
        state.Refresh(view);
        std::printf("  refresh of the %s: %.3f s\n", name, bench::SecondsSince(refreshStart));
    }
    return shown ? 0 : 1;
}
