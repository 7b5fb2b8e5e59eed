// The built tavoeditor on the installation the main program made: it opens a draft in its window, and
// closed by the user it ends with 0 and keeps its rectangle for the next start.
#include "editor_window_world.h"
#include "support/child_process.h"

#include <QProcess>

namespace calvetta::testing {
namespace {

class RealEditor : public EditorWindowTest
{
protected:
    QByteArray Xdotool(const QStringList& arguments)
    {
        QProcess tool;
        tool.start(FindProgram(QStringLiteral("xdotool")), arguments);
        tool.waitForFinished();
        return tool.readAllStandardOutput().trimmed();
    }
};

TEST_F(RealEditor, OpensADraftAndEndsWithZeroWhenClosed)
{
    ASSERT_FALSE(FindProgram(QStringLiteral("xdotool")).isEmpty()) << "the test needs xdotool";
    world.StoreList({});
    storage::CTmsgMessage draft;
    draft.m_strListId = kListId;
    draft.m_strListName = QStringLiteral("Jazz");
    draft.m_strSubject = QStringLiteral("Autumn concerts");
    draft.m_strToForm = QStringLiteral("<[EMAIL]>");
    ASSERT_TRUE(draft.Save(world.DataFolder("msg/autumn.msg9")));

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CALVETTA_DOCUMENTS"), qEnvironmentVariable("CALVETTA_DOCUMENTS"));
    program.setProcessEnvironment(environment);
    program.start(BuiltProgramFolder() + QStringLiteral("/tavoeditor"),
                  {world.DataFolder("msg/autumn.msg9")});
    ASSERT_TRUE(program.waitForStarted());

    QByteArray window;
    for (int look = 0; look < 300 && window.isEmpty() && program.state() == QProcess::Running; ++look) {
        QTest::qWait(50);
        window = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                          QStringLiteral("^Calvetta Message Editor$")});
    }
    ASSERT_FALSE(window.isEmpty()) << "no editor window: " << program.readAll().toStdString();
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
             QString::fromLatin1(window.split('\n')[0]), QStringLiteral("key"), QStringLiteral("ctrl+q")});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_GT(Profile(world.LocalSettings()).ReadInt(QStringLiteral("IEDITOR"), QStringLiteral("RIGHT"), 0),
              0);
}

} // namespace
} // namespace calvetta::testing
