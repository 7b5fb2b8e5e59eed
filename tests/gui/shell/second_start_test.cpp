// The real program, started twice on one installation: the second start shows the first copy's window
// again, even when it was minimised, and ends by itself.
#include "gui/gui_world.h"
#include "gui/real_program.h"

#include <gtest/gtest.h>

#include <QTest>

namespace calvetta::testing {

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
    const QString documents = qEnvironmentVariable("CALVETTA_DOCUMENTS");
    QProcess* first = StartMainProgram(documents, world.Data(), &owner);
    ASSERT_TRUE(QTest::qWaitFor([] { return VisibleWindows(kMainWindowTitle).size() == 1; }, 30'000))
        << "the first window";
    const QString window = VisibleWindows(kMainWindowTitle).front();
    Xdotool({QStringLiteral("windowminimize"), window});
    ASSERT_TRUE(QTest::qWaitFor([] { return VisibleWindows(kMainWindowTitle).isEmpty(); }, 30'000))
        << "minimised";

    QProcess* second = StartMainProgram(documents, world.Data(), &owner);
    ASSERT_TRUE(second->waitForFinished(30'000)) << "the second copy ends by itself";
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return VisibleWindows(kMainWindowTitle) == QStringList{window}; }, 30'000))
        << "the first copy's window is shown again, and no second one";
    EXPECT_EQ(first->state(), QProcess::Running);

    EndProgram(*first);
}

} // namespace calvetta::testing
