// The real program, started twice on one installation: the second start shows the first copy's window
// again, even when it was minimised, and ends by itself.
#include "gui/gui_world.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>

namespace calvetta::testing {
namespace {

const QString kTitle = QStringLiteral("Calvetta 13.5");

// The ids of the program's main windows that are on the screen now.
QStringList VisibleWindows()
{
    QProcess search;
    search.start(FindProgram(QStringLiteral("xdotool")),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                  QStringLiteral("^") + kTitle + QStringLiteral("$")});
    search.waitForFinished(10'000);
    return QString::fromLatin1(search.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QProcess* StartProgram(GuiWorld& world, QObject* owner)
{
    auto* program = new QProcess(owner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CALVETTA_DOCUMENTS"), qEnvironmentVariable("CALVETTA_DOCUMENTS"));
    program->setProcessEnvironment(environment);
    program->setWorkingDirectory(world.Data());
    program->start(QStringLiteral(CALVETTA_PROGRAM_FOLDER "/tavo"), {});
    return program;
}

} // namespace

TEST(SecondStart, ShowsTheFirstWindowAgainAndEnds)
{
    ASSERT_FALSE(FindProgram(QStringLiteral("xdotool")).isEmpty()) << "the test needs xdotool";
    GuiWorld world;
    // A list exists, so the first copy does not try to start the new-list wizard.
    storage::ALISTDB lists(world.database());
    ASSERT_TRUE(lists.OpenTable());
    lists.AddNew();
    lists.LISTID = QStringLiteral("L1");
    lists.LISTNAME = QStringLiteral("Birds");
    lists.DBTABLE = QStringLiteral("TAVO_L1");
    lists.Update();
    world.state->settings.clientMode = true; // no service to start
    world.state->settings.SaveConfig();

    QObject owner;
    QProcess* first = StartProgram(world, &owner);
    ASSERT_TRUE(QTest::qWaitFor([] { return VisibleWindows().size() == 1; }, 30'000)) << "the first window";
    const QString window = VisibleWindows().front();
    QProcess::execute(FindProgram(QStringLiteral("xdotool")), {QStringLiteral("windowminimize"), window});
    ASSERT_TRUE(QTest::qWaitFor([] { return VisibleWindows().isEmpty(); }, 10'000)) << "minimised";

    QProcess* second = StartProgram(world, &owner);
    ASSERT_TRUE(second->waitForFinished(20'000)) << "the second copy ends by itself";
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return VisibleWindows() == QStringList{window}; }, 10'000))
        << "the first copy's window is shown again, and no second one";
    EXPECT_EQ(first->state(), QProcess::Running);

    first->terminate();
    if (!first->waitForFinished(10'000))
        first->kill();
}

} // namespace calvetta::testing
