// The installed copy, as `cmake --install` lays it out under a private root: the programs in lib/calvetta
// with their links in bin, the shipped files in share/calvetta, the desktop entry and icon. The copy is run
// from there, away from the build tree: the example mails its members through the installed service, the
// service's unit names the installed program, and tavo comes up with its texts in English and in German.
#include "gui/real_program.h"
#include "platform/profile.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

namespace calvetta::testing {
namespace {

// Far longer than installing or the example takes; a guard against a hang.
constexpr int kPatienceMs = 300'000;

struct Outcome
{
    int exitCode = -1;
    QString output;
};

Outcome Execute(const QString& program, const QStringList& arguments, const QProcessEnvironment& extra = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : extra.keys())
        environment.insert(name, extra.value(name));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(kPatienceMs)) << program.toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

QProcessEnvironment Variables(std::initializer_list<std::pair<QString, QString>> values)
{
    QProcessEnvironment environment;
    for (const auto& [name, value] : values)
        environment.insert(name, value);
    return environment;
}

class InstalledCopy : public ::testing::Test
{
protected:
    // One installation for all the tests: it copies every program.
    static void SetUpTestSuite()
    {
        s_root = new TempFolder;
        const Outcome installed =
            Execute(QStringLiteral(CALVETTA_CMAKE),
                    {QStringLiteral("--install"), QStringLiteral(CALVETTA_BUILD_DIR),
                     QStringLiteral("--prefix"), QStringLiteral("/usr"), QStringLiteral("--strip")},
                    Variables({{QStringLiteral("DESTDIR"), s_root->Path()}}));
        s_installOutput = new QString(installed.output);
        s_installed = installed.exitCode == 0;
    }
    static void TearDownTestSuite()
    {
        delete s_root;
        delete s_installOutput;
    }

    void SetUp() override { ASSERT_TRUE(s_installed) << s_installOutput->toStdString(); }

    static QString Installed(const QString& path) { return s_root->Path(QStringLiteral("usr/") + path); }

    // The example's sample installation, made by the installed example in a folder of the test's own.
    static QString MakeSample(const TempFolder& folder)
    {
        const QString sample = folder.Path(QStringLiteral("sample"));
        const Outcome outcome = Execute(Installed(QStringLiteral("lib/calvetta/first_mailing")), {sample});
        EXPECT_EQ(outcome.exitCode, 0) << outcome.output.toStdString();
        return sample;
    }

    static inline TempFolder* s_root = nullptr;
    static inline QString* s_installOutput = nullptr;
    static inline bool s_installed = false;
};

TEST_F(InstalledCopy, PutsEachFileWhereADebianUserLooksForIt)
{
    for (const char* command :
         {"tavo", "tavoeditor", "tavowiz", "tavosvc", "quilbo", "quilboext", "ferrant"}) {
        const QFileInfo link(Installed(QStringLiteral("bin/") + QLatin1String(command)));
        EXPECT_TRUE(link.isSymLink()) << command;
        EXPECT_EQ(link.symLinkTarget(), Installed(QStringLiteral("lib/calvetta/") + QLatin1String(command)));
        EXPECT_TRUE(QFileInfo(link.symLinkTarget()).isExecutable()) << command;
    }
    EXPECT_TRUE(QFileInfo(Installed(QStringLiteral("lib/calvetta/tavosvcsetup"))).isExecutable());
    for (const char* file : {"english.txt", "deutsch.txt", "default/report9.html",
                             "default/confirmation.msg9", "manual", "templates"})
        EXPECT_TRUE(QFileInfo::exists(Installed(QStringLiteral("share/calvetta/") + QLatin1String(file))))
            << file;
    EXPECT_FALSE(QFileInfo::exists(Installed(QStringLiteral("lib/calvetta/english.txt"))))
        << "the shipped files belong in share/calvetta only";
    EXPECT_FALSE(QDir(Installed(QStringLiteral("share/calvetta/manual"))).isEmpty());
    EXPECT_FALSE(QDir(Installed(QStringLiteral("share/calvetta/templates"))).isEmpty());
    EXPECT_TRUE(
        QFileInfo::exists(Installed(QStringLiteral("share/icons/hicolor/scalable/apps/calvetta.svg"))));
    EXPECT_TRUE(QFileInfo::exists(Installed(QStringLiteral("share/doc/calvetta/copyright"))));

    const QString entry = Installed(QStringLiteral("share/applications/calvetta-tavo.desktop"));
    const QString validator = FindProgram(QStringLiteral("desktop-file-validate"));
    ASSERT_FALSE(validator.isEmpty()) << "desktop-file-validate is missing: install desktop-file-utils";
    const Outcome validated = Execute(validator, {entry});
    EXPECT_EQ(validated.exitCode, 0) << validated.output.toStdString();
    EXPECT_EQ(validated.output, QString()) << "no warnings or hints either";
}

TEST_F(InstalledCopy, TheExampleMailsItsMembersThroughTheInstalledServiceWhoseUnitNamesIt)
{
    const TempFolder folder;
    const QString sample = MakeSample(folder);
    EXPECT_EQ(
        QDir(sample + QStringLiteral("/pickup")).entryList({QStringLiteral("*.eml")}, QDir::Files).size(), 3);

    // Installing the service from its link in bin names the program itself in the unit.
    const QProcessEnvironment service =
        Variables({{QStringLiteral("CALVETTA_DOCUMENTS"), sample + QStringLiteral("/documents")},
                   {QStringLiteral("CALVETTA_UNIT_FOLDER"), folder.Path(QStringLiteral("units"))}});
    const QString program = Installed(QStringLiteral("bin/tavosvc"));
    EXPECT_EQ(Execute(program, {QStringLiteral("-install")}, service).output,
              QStringLiteral("Calvetta installed.\n"));
    const QByteArray unit = ReadBytes(folder.Path(QStringLiteral("units/calvetta.service")));
    EXPECT_TRUE(
        unit.contains("ExecStart=\"" + Installed(QStringLiteral("lib/calvetta/tavosvc")).toUtf8() + "\"\n"))
        << unit.data();
    EXPECT_EQ(Execute(program, {QStringLiteral("-uninstall")}, service).output,
              QStringLiteral("Calvetta removed.\n"));
}

TEST_F(InstalledCopy, TavoStartsWithItsTextsInEnglishAndInGerman)
{
    ASSERT_FALSE(FindProgram(QStringLiteral("xdotool")).isEmpty()) << "the test needs xdotool";
    const TempFolder folder;
    const QString documents = MakeSample(folder) + QStringLiteral("/documents");
    const QString local = documents + QStringLiteral("/Brenik Calvetta/local9.brenik");
    // In client mode no service is started, and the title says so in the language of the file.
    ASSERT_TRUE(
        Profile(local).Write(QStringLiteral("TAVO"), QStringLiteral("CLIENTMODE"), QStringLiteral("1")));

    struct Language
    {
        const char* file;
        const char* title;
    };
    for (const Language& language : {Language{"english.txt", "Calvetta 13.5 (client mode)"},
                                     Language{"deutsch.txt", "Calvetta 13.5 (Client-Modus)"}}) {
        SCOPED_TRACE(language.file);
        ASSERT_TRUE(Profile(local).Write(QStringLiteral("TAVO"), QStringLiteral("LANG"),
                                         QLatin1String(language.file)));
        QProcess tavo;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CALVETTA_DOCUMENTS"), documents);
        tavo.setProcessEnvironment(environment);
        tavo.setWorkingDirectory(folder.Path());
        tavo.start(Installed(QStringLiteral("bin/tavo")), {});
        ASSERT_TRUE(tavo.waitForStarted());
        // The window search takes a pattern.
        const QString title = QRegularExpression::escape(QLatin1String(language.title));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return VisibleWindows(title).size() == 1 || tavo.state() != QProcess::Running; }, 30'000));
        EXPECT_EQ(VisibleWindows(title).size(), 1)
            << "no main window; tavo said: " << tavo.readAllStandardError().toStdString();
        EndProgram(tavo);
    }
}

} // namespace
} // namespace calvetta::testing
