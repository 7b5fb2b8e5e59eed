// How long the message editor takes until the user can type: from the command line with a draft of a
// 200 KB newsletter on an installation with 50 lists, through the settings, the language, the list chain
// and the loaded message, to the window's first frame with the design view's page loaded and the
// keyboard focus in the window. The time is printed against the 1 s it may take.
//
//   bench_editor_start            (starts a private X display for the window)
#include "editor/window/editor_start.h"

#include "bench_installation.h"
#include "bench_support.h"
#include "editor/design/design_panel.h"
#include "editor/window/main_window.h"
#include "platform/database/connect_string.h"
#include "platform/paths.h"
#include "storage/message_file.h"
#include "storage/program_settings.h"
#include "storage/recordsets.h"
#include "support/display_server.h"
#include "support/temp_folder.h"
#include "widgets/dialogs.h"
#include "widgets/file_dialogs.h"

#include <cstdio>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace {

using namespace calvetta;

constexpr int kLists = 50;
constexpr double kBudgetSeconds = 1.0;

void FillDatabase(const QString& file)
{
    auto database = storage::CreateSystemDatabase(file);
    db::Transaction transaction(*database, db::TransactionKind::Write);
    bench::AddLists(*database, kLists, [](storage::ALISTDB& list, int i) {
        list.LISTFNAME = QStringLiteral("Newsletter %1").arg(i);
        list.EXTNUMOFIELDS = 3;
        list.F1 = QStringLiteral("First");
        list.F2 = QStringLiteral("Last");
        list.F3 = QStringLiteral("City");
    });
    transaction.Commit();
}

// A table-based newsletter of about 200 KB with its text part.
storage::CTmsgMessage Newsletter()
{
    storage::CTmsgMessage message;
    message.m_strListId = QStringLiteral("L007");
    message.m_strListName = QStringLiteral("Newsletter 7");
    message.m_strSubject = QStringLiteral("The autumn issue, [First]");
    message.m_strToForm = QStringLiteral("\"[First] [Last]\" <[EMAIL]>");
    QString rows;
    while (rows.size() < 200'000)
        rows += QStringLiteral("<tr><td style=\"padding:8px;font-family:Arial\"><h2>A story for [City]</h2>"
                               "<p>Concerts, readings and walks through the autumn, with the dates and the "
                               "places, and what the members wrote to us.</p></td></tr>\n");
    message.m_strHtml =
        QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><table>") + rows +
        QStringLiteral("</table></body></html>");
    message.m_strText = QStringLiteral("Dear [First],\n\nthe autumn issue is here.\n").repeated(500);
    return message;
}

} // namespace

int main(int argc, char** argv)
{
    testing::DisplayServer::StartForThisProcess();
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    testing::TempFolder folder;
    const QString data = bench::MakeInstallation(folder, {"send", "msg", "temp", "logs"}, &FillDatabase);
    const QString draft = data + QStringLiteral("msg/autumn.msg9");
    Newsletter().Save(draft);

    widgets::MessageBoxDialogs dialogs;
    widgets::ChooserFileDialogs files;
    const bench::Clock::time_point start = bench::Clock::now();
    editor::EditorStart started = editor::StartEditor({QStringLiteral("tavoeditor"), draft}, dialogs, files,
                                                      ProgramFolder() + QStringLiteral("../bin/"));
    bool ready = started.session && QTest::qWaitForWindowExposed(started.session->window.get());
    if (ready) {
        // The design view is ready once it hands its document back: the page has loaded.
        ready = !started.session->workspace.design->DocumentHtml().isEmpty() && QApplication::focusWidget();
    }
    const double seconds = bench::SecondsSince(start);
    std::printf(
        "editor with a %lld KB draft and %d lists: %s after %.3f s (%.2f of the %.1f s it may take)\n",
        static_cast<long long>(QFileInfo(draft).size() / 1024), kLists, ready ? "ready to type" : "NOT ready",
        seconds, seconds / kBudgetSeconds, kBudgetSeconds);
    return ready ? 0 : 1;
}
