// Where the programs look for the user's settings and their own files.
#include "platform/paths.h"
#include "support/qt_print.h"
#include "support/temp_folder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>

namespace calvetta {
namespace {

using testing::TempFolder;
using testing::WriteBytes;

mode_t ModeOf(const QString& path)
{
    struct stat info
    {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Sets or clears one environment variable for the life of the guard.
class EnvironmentVariable
{
public:
    EnvironmentVariable(const char* name, std::optional<QString> value) : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_previous = qgetenv(name);
        value ? qputenv(name, value->toLocal8Bit()) : qunsetenv(name);
    }
    ~EnvironmentVariable() { m_previous ? qputenv(m_name, *m_previous) : qunsetenv(m_name); }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    const char* m_name;
    std::optional<QByteArray> m_previous;
};

TEST(Paths, DocumentsFolderComesFromTheFirstVariableSetAndIsMadePrivate)
{
    TempFolder folder;
    const QString own = folder.Path(QStringLiteral("own/documents"));
    const QString xdg = folder.Path(QStringLiteral("xdg"));
    const QString home = folder.Path(QStringLiteral("home"));
    struct Case
    {
        std::optional<QString> calvettaDocuments, xdgDataHome;
        QString expected;
    };
    const Case cases[] = {
        {own, xdg, own + QLatin1Char('/')},
        {QString(), xdg + QLatin1Char('/'), xdg + QLatin1Char('/')},
        {std::nullopt, xdg, xdg + QLatin1Char('/')},
        {std::nullopt, QStringLiteral("relative/data"), home + QLatin1String("/.local/share/")},
        {std::nullopt, std::nullopt, home + QLatin1String("/.local/share/")},
    };
    const EnvironmentVariable homeVariable("HOME", home);
    for (const Case& c : cases) {
        const EnvironmentVariable documents("CALVETTA_DOCUMENTS", c.calvettaDocuments);
        const EnvironmentVariable data("XDG_DATA_HOME", c.xdgDataHome);

        EXPECT_EQ(DocumentsFolder(), c.expected);
        EXPECT_TRUE(QFileInfo(c.expected).isDir()) << c.expected.toStdString();
        EXPECT_EQ(LocalSettingsPath(), c.expected + QLatin1String("Brenik Calvetta/local9.brenik"));
    }
    EXPECT_EQ(ModeOf(folder.Path(QStringLiteral("own"))), 0700u);
    EXPECT_EQ(ModeOf(own), 0700u);
    EXPECT_EQ(ModeOf(home + QLatin1String("/.local/share")), 0700u);
}

TEST(Paths, MakePrivateFolderMakesEveryMissingParentPrivate)
{
    TempFolder folder;
    const QString deep = folder.Path(QStringLiteral("a/b/c"));
    const mode_t oldMask = ::umask(0);

    EXPECT_TRUE(MakePrivateFolder(deep));
    EXPECT_TRUE(MakePrivateFolder(deep + QLatin1Char('/')));
    ::umask(oldMask);

    for (const char* made : {"a", "a/b", "a/b/c"})
        EXPECT_EQ(ModeOf(folder.Path(QLatin1String(made))), 0700u) << made;
    WriteBytes(folder.Path(QStringLiteral("file")), "x");
    EXPECT_FALSE(MakePrivateFolder(folder.Path(QStringLiteral("file"))));
    EXPECT_FALSE(MakePrivateFolder(folder.Path(QStringLiteral("file/below"))));
    EXPECT_FALSE(MakePrivateFolder(QString()));
}

TEST(Paths, WithTrailingSlashEndsInExactlyOne)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"/", "/"},
        {"/data", "/data/"},
        {"/data/", "/data/"},
        {"/data//", "/data/"},
        {"Mixed Case", "Mixed Case/"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(WithTrailingSlash(QLatin1String(path)), QLatin1String(expected)) << path;
}

TEST(Paths, FindsAFileInAnyCasePreferringTheExactName)
{
    TempFolder folder;
    for (const char* name : {"English.TXT", "deutsch.txt", "Deutsch.txt"})
        WriteBytes(folder.Path(QLatin1String(name)), "x");
    const QString base = folder.Path();
    const QString bare = base.chopped(1); // the folder without its trailing slash works the same

    EXPECT_EQ(FindFileIgnoringCase(bare, QStringLiteral("english.txt")), base + QLatin1String("English.TXT"));
    EXPECT_EQ(FindFileIgnoringCase(base, QStringLiteral("Deutsch.txt")), base + QLatin1String("Deutsch.txt"));
    EXPECT_EQ(FindFileIgnoringCase(base, QStringLiteral("deutsch.txt")), base + QLatin1String("deutsch.txt"));
    EXPECT_EQ(FindFileIgnoringCase(base, QStringLiteral("francais.txt")), QString());
    EXPECT_EQ(FindFileIgnoringCase(base + QLatin1String("missing"), QStringLiteral("english.txt")),
              QString());
}

TEST(Paths, ProgramFolderIsTheFolderOfTheRunningProgramNotTheCurrentOne)
{
    TempFolder elsewhere;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.Path()));
    const QString folder = ProgramFolder();
    QDir::setCurrent(previous);

    EXPECT_TRUE(folder.endsWith(QLatin1Char('/'))) << folder.toStdString();
    EXPECT_EQ(QFileInfo(folder).canonicalFilePath(),
              QFileInfo(QStringLiteral(CALVETTA_TESTS_DIR)).canonicalFilePath());
}

TEST(Paths, ShippedFilesAreBesideTheProgramsOrInTheInstalledShareFolder)
{
    TempFolder root;
    const QString build = root.Path(QStringLiteral("build/bin/"));
    const QString installed = root.Path(QStringLiteral("usr/lib/calvetta/"));
    const QString share = root.Path(QStringLiteral("usr/share/calvetta/"));
    const QString bare = root.Path(QStringLiteral("bare/lib/calvetta/"));
    for (const QString& folder : {build, installed, share, bare})
        ASSERT_TRUE(QDir().mkpath(folder));
    WriteBytes(build + QLatin1String("english.txt"), "x");
    WriteBytes(share + QLatin1String("english.txt"), "x");
    // The build tree wins even where a share folder stands beside it.
    ASSERT_TRUE(QDir().mkpath(root.Path(QStringLiteral("share/calvetta"))));
    WriteBytes(root.Path(QStringLiteral("share/calvetta/english.txt")), "x");

    EXPECT_EQ(ShippedFilesFolder(build), build);
    EXPECT_EQ(ShippedFilesFolder(build.chopped(1)), build);
    EXPECT_EQ(ShippedFilesFolder(installed), share);
    EXPECT_EQ(ShippedFilesFolder(bare), bare) << "no shipped files anywhere: the program folder";
    EXPECT_EQ(ShippedFilesFolder(QString()), QString());
}

} // namespace
} // namespace calvetta
