// The wizard's start-up: it refuses to run, with the box that says why, when the language file is
// missing, when the main program has set no usable data folder (checked before the database link) or no
// database link; "-ADDUSER" in any case and place chooses the client sheet. One run of the real program
// shows the status a refused start ends with.
#include "platform/profile.h"
#include "support/build_paths.h"
#include "support/child_process.h"
#include "wizard/pages/wizard_start.h"
#include "wizard_world.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>

namespace calvetta::testing {
namespace {

using wizard::RunWizardProgram;

class WizardStart : public ::testing::Test
{
protected:
    ~WizardStart() override { QDir::setCurrent(m_workingFolder); }

    void SetLocal(const char* key, const QString& value)
    {
        ASSERT_TRUE(Profile(world.LocalSettings()).Write(QStringLiteral("TAVO"), QLatin1String(key), value));
    }
    static QString Folder() { return BuiltProgramFolder() + QLatin1Char('/'); }

    // Runs the program with the sheet it opens closed at once; the object name of that sheet.
    QString SheetOf(const QStringList& arguments, const QString& programFolder = Folder())
    {
        QString opened;
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* sheet = QApplication::activeModalWidget()) {
                opened = sheet->objectName();
                if (onSheet)
                    onSheet(*sheet);
                sheet->close();
            }
        });
        closer.start();
        EXPECT_EQ(RunWizardProgram(arguments, world.dialogs, programFolder), 0);
        return opened;
    }

    WizardWorld world;
    std::function<void(QWidget&)> onSheet;

private:
    QString m_workingFolder = QDir::currentPath();
};

TEST_F(WizardStart, RefusesWithTheReasonWhenTheInstallationIsIncomplete)
{
    struct Case
    {
        const char* key;
        const char* value;
        QString caption, text;
    } cases[] = {
        {"LANG", "klingon.txt", QStringLiteral("Critical Error"),
         QStringLiteral("Language file not found or damaged.\nPlease re-install the software.")},
        // The data folder is looked at first: with both missing, only its box is shown.
        {"DATADIR", "", wizard::kStartErrorCaption, wizard::kDataFolderMissing},
        {"DATADIR", "/nowhere/data/", wizard::kStartErrorCaption, wizard::kDataFolderMissing},
        {"DBLINK", "", wizard::kStartErrorCaption, wizard::kDatabaseLinkMissing},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(each.key) + "=" + each.value);
        WizardWorld installation;
        Profile local(installation.LocalSettings());
        local.Write(QStringLiteral("TAVO"), QLatin1String(each.key), QLatin1String(each.value));
        if (QLatin1String(each.key) == QLatin1String("DATADIR"))
            local.Write(QStringLiteral("TAVO"), QStringLiteral("DBLINK"), {});
        EXPECT_EQ(RunWizardProgram({QStringLiteral("tavowiz")}, installation.dialogs, Folder()), 255);
        ASSERT_EQ(installation.dialogs.shown.size(), 1u);
        EXPECT_EQ(installation.dialogs.shown[0].severity, widgets::Severity::Error);
        EXPECT_EQ(installation.dialogs.shown[0].caption, each.caption);
        EXPECT_EQ(installation.dialogs.shown[0].text, each.text);
    }
}

TEST_F(WizardStart, AddUserAnywhereInAnyCaseOpensTheClientSheet)
{
    const QString program = Folder() + QStringLiteral("tavowiz");
    EXPECT_EQ(SheetOf({program}), QStringLiteral("newListSheet"));
    EXPECT_EQ(SheetOf({program, QStringLiteral("-ADDUSER")}), QStringLiteral("clientSheet"));
    EXPECT_EQ(SheetOf({program, QStringLiteral("x"), QStringLiteral("-AddUser")}),
              QStringLiteral("clientSheet"));
    EXPECT_EQ(SheetOf({program, QStringLiteral("--adduser=1")}), QStringLiteral("clientSheet"));
    EXPECT_EQ(SheetOf({program, QStringLiteral("add"), QStringLiteral("user")}),
              QStringLiteral("newListSheet"));
    EXPECT_TRUE(world.dialogs.shown.empty());
}

TEST_F(WizardStart, F1OpensTheManual)
{
    // A program folder with the language files but no manual: the help says which page it could not open.
    TempFolder folder;
    for (const char* file : {"english.txt", "deutsch.txt"})
        ASSERT_TRUE(QFile::copy(Folder() + QLatin1String(file), folder.Path(QLatin1String(file))));
    onSheet = [](QWidget& sheet) {
        sheet.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        QTest::keyClick(&sheet, Qt::Key_F1);
    };
    EXPECT_EQ(SheetOf({QStringLiteral("tavowiz")}, folder.Path()), QStringLiteral("newListSheet"));
    ASSERT_EQ(world.dialogs.shown.size(), 1u);
    EXPECT_TRUE(world.dialogs.shown[0].text.contains(QStringLiteral("manual/index.html")))
        << world.dialogs.shown[0].text.toStdString();
}

TEST_F(WizardStart, TheRealProgramEndsWith255AfterItsBox)
{
    ASSERT_FALSE(FindProgram(QStringLiteral("xdotool")).isEmpty()) << "the test needs xdotool";
    SetLocal("DATADIR", {});
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CALVETTA_DOCUMENTS"), qEnvironmentVariable("CALVETTA_DOCUMENTS"));
    program.setProcessEnvironment(environment);
    program.start(Folder() + QStringLiteral("tavowiz"), {});
    ASSERT_TRUE(program.waitForStarted());

    // The user reads the box and presses Enter on it.
    const auto xdotool = [](const QStringList& arguments) {
        QProcess tool;
        tool.start(FindProgram(QStringLiteral("xdotool")), arguments);
        tool.waitForFinished(10'000);
        return QString::fromLatin1(tool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    QStringList boxes;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            boxes = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                             QStringLiteral("--pid"), QString::number(program.processId()),
                             QStringLiteral("--name"), QStringLiteral("^Error$")});
            return !boxes.isEmpty();
        },
        30'000))
        << "the data folder box";
    EXPECT_EQ(program.state(), QProcess::Running) << "the program waits for the box";
    // On a busy machine the box may take the key before it has the focus: press again until it goes.
    for (int press = 0; press < 10 && program.state() == QProcess::Running; ++press) {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), boxes.front(),
                 QStringLiteral("key"), QStringLiteral("Return")});
        program.waitForFinished(2'000);
    }
    ASSERT_EQ(program.state(), QProcess::NotRunning);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 255);
}

} // namespace
} // namespace calvetta::testing
