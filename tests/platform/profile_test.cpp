// The INI profiles: what callers read from a file as people and older versions left it, what a write
// keeps of it, and what several programs writing one file at once leave behind.
#include "platform/profile.h"
#include "platform/text_file.h"
#include "support/qt_print.h"
#include "support/temp_folder.h"

#include <chrono>
#include <climits>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include <QFileInfo>
#include <QProcess>

namespace calvetta {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

const QString kMissing = QStringLiteral("(default)");
constexpr int kMissingNumber = -999;

ino_t InodeOf(const QString& path)
{
    struct stat info
    {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// The bytes of a literal that holds NULs.
template <std::size_t N> QByteArray Bytes(const char (&literal)[N])
{
    return QByteArray(literal, N - 1);
}

QStringList Lines(const char* text)
{
    return SplitTextLines(QString::fromUtf8(text));
}

TEST(Profile, FindsKeysInAnyCaseAndGivesTheirValuesTrimmedAndUnquoted)
{
    TempFolder folder;
    const QString path = folder.Path(QStringLiteral("local9.brenik"));
    ASSERT_TRUE(WriteTextLines(path, Lines("// BRENIK CALVETTA\n"
                                           "[TAVO]\n"
                                           "  DATADIR = /data/Calvetta/  \n"
                                           "Quoted=\"  spaced  \"\n"
                                           "Single='x'\n"
                                           "HalfQuoted=\"open\n"
                                           "Empty=\n"
                                           "Signed= -42 lists\n"
                                           "Plus=+7\n"
                                           "Word=abc\n"
                                           "Huge=99999999999\n"
                                           "QuotedNumber=\"12\"\n"
                                           "NoEquals\n"
                                           "[Cols] ; window widths\n"
                                           "D1=150\n"
                                           "[tavo]\n"
                                           "DATADIR=a second section of the name is never read\n"
                                           "Second=also not\n")));
    const Profile profile(path);

    struct StringCase
    {
        const char* section;
        const char* key;
        QString value;
    };
    const StringCase strings[] = {
        {"tavo", "datadir", QStringLiteral("/data/Calvetta/")},
        {"TAVO", "QUOTED", QStringLiteral("  spaced  ")},
        {"TAVO", "Single", QStringLiteral("x")},
        {"TAVO", "HalfQuoted", QStringLiteral("\"open")},
        {"TAVO", "Empty", QString()},
        {"COLS", "d1", QStringLiteral("150")},
        {"TAVO", "NoEquals", kMissing},
        {"TAVO", "Second", kMissing},
        {"TAVO", "D1", kMissing},
        {"NONE", "DATADIR", kMissing},
    };
    for (const StringCase& c : strings)
        EXPECT_EQ(profile.ReadString(QLatin1String(c.section), QLatin1String(c.key), kMissing), c.value)
            << c.section << "/" << c.key;
    EXPECT_EQ(profile.ReadString(QStringLiteral("TAVO"), QStringLiteral("DATADIR"), {}, 5),
              QStringLiteral("/data"));

    struct NumberCase
    {
        const char* key;
        int value;
    };
    const NumberCase numbers[] = {
        {"Signed", -42},
        {"Plus", 7},
        {"Word", 0},
        {"Huge", INT_MAX},
        {"QuotedNumber", 12},
        {"Empty", kMissingNumber},
        {"Missing", kMissingNumber},
    };
    for (const NumberCase& c : numbers)
        EXPECT_EQ(profile.ReadInt(QStringLiteral("TAVO"), QLatin1String(c.key), kMissingNumber), c.value)
            << c.key;
}

TEST(Profile, MissingOrBrokenFileGivesTheDefaults)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"binary junk", Bytes("\x00\x01\xFF\xFE\x00[\x00T\x00\xD8\x00\xDC=\x80\xC3\n\x00")},
        {"UTF-16 with lone surrogates", Bytes("\xFF\xFE\x00\xD8[\x00T\x00]\x00\n\x00\x00\xDCK\x00=\x00"
                                              "1\x00")},
        {"big-endian UTF-16", Bytes("\xFE\xFF\x00[\x00T\x00]\x00\n\x00K\x00=\x00"
                                    "1")},
        {"UTF-16 without mark", Bytes("[\x00T\x00]\x00\n\x00K\x00=\x00"
                                      "1\x00")},
        {"no equals signs", QByteArray("[T]\nK\nK 1\n")},
        {"key before any section", QByteArray("K=1\n[T]\n")},
        {"section name without brackets", QByteArray("T\nK=1\n")},
    };
    TempFolder folder;
    const QString path = folder.Path(QStringLiteral("broken.brenik"));
    const Profile profile(path);

    EXPECT_EQ(profile.ReadString(QStringLiteral("T"), QStringLiteral("K"), kMissing), kMissing)
        << "missing file";
    EXPECT_EQ(profile.ReadInt(QStringLiteral("T"), QStringLiteral("K"), kMissingNumber), kMissingNumber);
    EXPECT_EQ(profile.SectionKeys(QStringLiteral("T")), std::nullopt);
    for (const Case& c : cases) {
        WriteBytes(path, c.bytes);
        EXPECT_EQ(profile.ReadString(QStringLiteral("T"), QStringLiteral("K"), kMissing), kMissing) << c.what;
        EXPECT_EQ(profile.ReadInt(QStringLiteral("T"), QStringLiteral("K"), kMissingNumber), kMissingNumber)
            << c.what;
    }

    // A folder where the file should be reads as a missing file and cannot be written.
    const Profile folderProfile(folder.Path());
    EXPECT_EQ(folderProfile.ReadString(QStringLiteral("T"), QStringLiteral("K"), kMissing), kMissing);
    Profile writable(folder.Path());
    EXPECT_FALSE(writable.Write(QStringLiteral("T"), QStringLiteral("K"), QStringLiteral("1")));
}

TEST(Profile, WriteKeepsCommentsBlankLinesAndUnknownKeysWhereTheyAre)
{
    TempFolder folder;
    const QString path = folder.Path(QStringLiteral("config9.brenik"));
    // Edited by hand and saved as UTF-8: the first write turns it into UTF-16LE.
    WriteBytes(path, "// BRENIK CALVETTA\r\n"
                     "[TAVO]\r\n"
                     "; set by the setup\r\n"
                     "datadir = /old/\r\n"
                     "Unknown=keep me\r\n"
                     "; about the columns\r\n"
                     "\r\n"
                     "[COLS]\r\n"
                     "D1=200\r\n");
    Profile profile(path);

    EXPECT_TRUE(profile.Write(QStringLiteral("TAVO"), QStringLiteral("DATADIR"), QStringLiteral("/new/")));
    EXPECT_TRUE(
        profile.Write(QStringLiteral("tavo"), QStringLiteral("DBLINK"), QStringLiteral("DRIVER={SQLite3}")));
    EXPECT_TRUE(profile.WriteInt(QStringLiteral("TIMER"), QStringLiteral("INTERVAL"), 60));
    EXPECT_TRUE(profile.WriteInt(QStringLiteral("COLS"), QStringLiteral("D2"), -5));

    EXPECT_TRUE(ReadBytes(path).startsWith("\xFF\xFE"));
    EXPECT_EQ(ReadTextLines(path), Lines("// BRENIK CALVETTA\n"
                                         "[TAVO]\n"
                                         "; set by the setup\n"
                                         "datadir=/new/\n"
                                         "Unknown=keep me\n"
                                         "DBLINK=DRIVER={SQLite3}\n"
                                         "; about the columns\n"
                                         "\n"
                                         "[COLS]\n"
                                         "D1=200\n"
                                         "D2=-5\n"
                                         "[TIMER]\n"
                                         "INTERVAL=60\n"));
    EXPECT_EQ(profile.SectionKeys(QStringLiteral("tavo")),
              QStringList({QStringLiteral("datadir=/new/"), QStringLiteral("Unknown=keep me"),
                           QStringLiteral("DBLINK=DRIVER={SQLite3}")}));
    EXPECT_EQ(profile.SectionKeys(QStringLiteral("NONE")), std::nullopt);
}

TEST(Profile, WriteCreatesAMissingFileButNoFolder)
{
    TempFolder folder;
    const QString path = folder.Path(QStringLiteral("svccom9.brenik"));
    for (const auto rewrite : {Profile::Rewrite::Atomically, Profile::Rewrite::InPlace}) {
        QFile::remove(path);
        Profile profile(path, rewrite);

        ASSERT_TRUE(profile.Write(QStringLiteral("SCT"), QStringLiteral("SCTVersion"),
                                  QStringLiteral("Calvetta 13.5.0")));

        EXPECT_TRUE(ReadBytes(path).startsWith("\xFF\xFE"));
        EXPECT_EQ(ReadTextLines(path), Lines("[SCT]\nSCTVersion=Calvetta 13.5.0\n"));
        EXPECT_EQ(QFileInfo(path).permissions() & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);

        const QString nested = folder.Path(QStringLiteral("no/such/config9.brenik"));
        EXPECT_FALSE(
            Profile(nested, rewrite).Write(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v")));
        EXPECT_FALSE(QFileInfo::exists(folder.Path(QStringLiteral("no"))));
    }
}

// Root changes settings files in other users' folders: a link in place of the lock file is not followed,
// so it neither creates nor opens the file it points to.
TEST(Profile, AChangeRefusesALinkInPlaceOfItsLockFile)
{
    TempFolder folder;
    const QString path = folder.Path(QStringLiteral("local9.brenik"));
    const QString target = folder.Path(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QFile::link(target, folder.Path(QStringLiteral(".local9.brenik.lock"))));

    EXPECT_FALSE(
        Profile(path).Write(QStringLiteral("TAVO"), QStringLiteral("DATADIR"), QStringLiteral("/x/")));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(Profile, RemovesKeysAndSectionsAndLeavesTheRest)
{
    TempFolder folder;
    const QString path = folder.Path(QStringLiteral("config9.brenik"));
    ASSERT_TRUE(WriteTextLines(
        path, Lines("; top\n[ELISTS]\nA=1\nB=2\n[TIMER]\n; gone with it\nINTERVAL=60\n\n[TAVO]\nRETRY=3\n")));
    Profile profile(path);

    EXPECT_TRUE(profile.RemoveKey(QStringLiteral("elists"), QStringLiteral("a")));
    EXPECT_TRUE(profile.RemoveSection(QStringLiteral("Timer")));
    EXPECT_TRUE(profile.RemoveKey(QStringLiteral("ELISTS"), QStringLiteral("NotThere")));
    EXPECT_TRUE(profile.RemoveSection(QStringLiteral("NotThere")));

    EXPECT_EQ(ReadTextLines(path), Lines("; top\n[ELISTS]\nB=2\n[TAVO]\nRETRY=3\n"));

    const QString missing = folder.Path(QStringLiteral("missing.brenik"));
    for (const auto rewrite : {Profile::Rewrite::Atomically, Profile::Rewrite::InPlace}) {
        Profile absent(missing, rewrite);
        EXPECT_TRUE(absent.RemoveKey(QStringLiteral("S"), QStringLiteral("K")));
        EXPECT_TRUE(absent.RemoveSection(QStringLiteral("S")));
        EXPECT_FALSE(QFileInfo::exists(missing));
    }
}

TEST(Profile, RefusesNamesThatWouldNotReadBackAndKeepsAValueOnOneLine)
{
    TempFolder folder;
    const QString path = folder.Path(QStringLiteral("config9.brenik"));
    Profile profile(path);
    ASSERT_TRUE(profile.Write(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("first\r\nsecond")));
    const QByteArray before = ReadBytes(path);

    const std::pair<const char*, const char*> refused[] = {
        {"", "K"},    {"S", ""},   {"S", "A=B"},  {"S]", "K"},
        {"S", "[K]"}, {"S", ";K"}, {"S\nT", "K"}, {"S", "K\nL"},
    };
    for (const auto& [section, key] : refused)
        EXPECT_FALSE(profile.Write(QLatin1String(section), QLatin1String(key), QStringLiteral("v")))
            << section << "/" << key;

    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(profile.ReadString(QStringLiteral("S"), QStringLiteral("K")), QStringLiteral("first  second"));
}

TEST(Profile, RewriteInPlaceKeepsTheFileAndItsKeys)
{
    TempFolder folder;
    const QString path = folder.Path(QStringLiteral("svccom9.brenik"));
    ASSERT_TRUE(WriteTextLines(path, Lines("// BRENIK CALVETTA\n[SCT]\nSCTVersion=Calvetta 13.5.0\nSCTList=a "
                                           "much longer value than the next\n")));
    const ino_t inode = InodeOf(path);
    Profile profile(path, Profile::Rewrite::InPlace);

    EXPECT_TRUE(profile.Write(QStringLiteral("SCT"), QStringLiteral("SCTList"), QStringLiteral("n/a")));
    EXPECT_TRUE(profile.WriteInt(QStringLiteral("SCT"), QStringLiteral("SCTSent"), 12));

    EXPECT_EQ(InodeOf(path), inode);
    EXPECT_EQ(ReadBytes(path),
              EncodeTextLines(
                  Lines("// BRENIK CALVETTA\n[SCT]\nSCTVersion=Calvetta 13.5.0\nSCTList=n/a\nSCTSent=12\n")));
}

TEST(Profile, ExchangeGivesWhatItFoundAndChangesOnlyWhenAsked)
{
    TempFolder folder;
    const QString path = folder.Path(QStringLiteral("svccom9.brenik"));
    ASSERT_TRUE(WriteTextLines(path, Lines("// BRENIK CALVETTA\n[SCT]\nSCCommand=SAR\n")));
    Profile profile(path, Profile::Rewrite::InPlace);
    const auto toZero = [](const QString&) { return std::optional(QStringLiteral("0")); };
    const auto leave = [](const QString&) { return std::optional<QString>(); };

    EXPECT_EQ(profile.Exchange(QStringLiteral("sct"), QStringLiteral("sccommand"), toZero),
              QStringLiteral("SAR"));
    EXPECT_EQ(profile.Exchange(QStringLiteral("SCT"), QStringLiteral("SCCommand"), toZero),
              QStringLiteral("0"));
    const QByteArray before = ReadBytes(path);
    EXPECT_EQ(profile.Exchange(QStringLiteral("SCT"), QStringLiteral("Missing"), leave), QString());
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(profile.Exchange(QStringLiteral("SCT"), QStringLiteral("A=B"), toZero), std::nullopt);
    EXPECT_EQ(ReadTextLines(path), Lines("// BRENIK CALVETTA\n[SCT]\nSCCommand=0\n"));

    EXPECT_TRUE(profile.Replace(Lines("// BRENIK CALVETTA\n")));
    EXPECT_EQ(ReadBytes(path), EncodeTextLines(Lines("// BRENIK CALVETTA\n")));
}

// Real writer processes, started from the helper program.
class ProfileWriters : public ::testing::TestWithParam<Profile::Rewrite>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(m_program).isExecutable())
            << "the helper program is missing: " << m_program.toStdString();
    }

    const char* RewriteArgument() const
    {
        return GetParam() == Profile::Rewrite::InPlace ? "inplace" : "atomic";
    }

    std::unique_ptr<QProcess> Start(const QStringList& arguments)
    {
        auto process = std::make_unique<QProcess>();
        process->start(m_program, arguments);
        EXPECT_TRUE(process->waitForStarted()) << m_program.toStdString();
        return process;
    }

    static bool WaitForLine(QProcess& process)
    {
        while (!process.canReadLine())
            if (!process.waitForReadyRead(-1))
                return false;
        process.readLine();
        return true;
    }

    static void Finish(QProcess& process)
    {
        process.kill();
        process.waitForFinished();
    }

    TempFolder m_folder;
    const QString m_path = m_folder.Path(QStringLiteral("config9.brenik"));

private:
    const QString m_program = QStringLiteral(CALVETTA_PROFILE_WRITER);
};

TEST_P(ProfileWriters, FourWritersAtOnceLoseNoneOfEachOthersKeys)
{
    constexpr int kWriters = 4;
    constexpr int kKeysEach = 100;
    const QString goFile = m_folder.Path(QStringLiteral("go"));
    ASSERT_TRUE(WriteTextLines(m_path, Lines("// BRENIK CALVETTA\n")));

    std::vector<std::unique_ptr<QProcess>> writers;
    for (int writer = 0; writer < kWriters; ++writer)
        writers.push_back(Start({QStringLiteral("keys"), m_path, QLatin1String(RewriteArgument()),
                                 QStringLiteral("W%1").arg(writer), QString::number(kKeysEach), goFile}));
    // They all wait for this file, so that their writes overlap.
    WriteBytes(goFile, {});
    for (auto& writer : writers) {
        ASSERT_TRUE(writer->waitForFinished(-1));
        EXPECT_EQ(writer->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer->exitCode(), 0) << writer->readAllStandardError().toStdString();
    }

    const Profile profile(m_path, GetParam());
    int lost = 0;
    for (int writer = 0; writer < kWriters; ++writer) {
        const QString name = QStringLiteral("W%1").arg(writer);
        for (int i = 0; i < kKeysEach; ++i) {
            const QString value = name + QLatin1Char('-') + QString::number(i);
            lost += profile.ReadString(QStringLiteral("SHARED"),
                                       name + QLatin1Char('K') + QString::number(i)) != value;
            lost += profile.ReadString(name, QLatin1Char('K') + QString::number(i)) != value;
        }
    }
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(profile.SectionKeys(QStringLiteral("SHARED"))->size(), kWriters * kKeysEach);
}

TEST_P(ProfileWriters, FourExchangersAtOnceLoseNoneOfEachOthersSteps)
{
    constexpr int kWriters = 4;
    constexpr int kSteps = 100;
    const QString goFile = m_folder.Path(QStringLiteral("go"));
    ASSERT_TRUE(WriteTextLines(m_path, Lines("// BRENIK CALVETTA\n")));

    std::vector<std::unique_ptr<QProcess>> writers;
    for (int writer = 0; writer < kWriters; ++writer)
        writers.push_back(Start({QStringLiteral("count"), m_path, QLatin1String(RewriteArgument()),
                                 QString::number(kSteps), goFile}));
    WriteBytes(goFile, {});
    for (auto& writer : writers) {
        ASSERT_TRUE(writer->waitForFinished(-1));
        EXPECT_EQ(writer->exitCode(), 0) << writer->readAllStandardError().toStdString();
    }
    EXPECT_EQ(Profile(m_path, GetParam()).ReadInt(QStringLiteral("SHARED"), QStringLiteral("COUNT"), 0),
              kWriters * kSteps);
}

// The file as the churning writer leaves it after a complete write, or as it was before the first.
bool IsWhole(const std::optional<QStringList>& lines, int chars)
{
    if (!lines || lines->size() != 4 || (*lines)[0] != QLatin1String("[BIG]") ||
        (*lines)[2] != QLatin1String("[TAIL]") || (*lines)[3] != QLatin1String("LAST=end"))
        return false;
    const QString& value = (*lines)[1];
    if (value == QLatin1String("VALUE=initial"))
        return true;
    const qsizetype prefix = QStringLiteral("VALUE=").size();
    const qsizetype length = value.size() - prefix;
    return value.startsWith(QLatin1String("VALUE=")) && (length == chars || length == chars / 2) &&
           value.mid(prefix) == QString(length, value[prefix]);
}

TEST_P(ProfileWriters, ReadersNeverSeeAWriteHalfDone)
{
    constexpr int kChars = 200'000;
    constexpr int kReads = 300;
    ASSERT_TRUE(WriteTextLines(m_path, Lines("[BIG]\nVALUE=initial\n[TAIL]\nLAST=end\n")));
    auto writer =
        Start({QStringLiteral("churn"), m_path, QLatin1String(RewriteArgument()), QString::number(kChars)});
    ASSERT_TRUE(WaitForLine(*writer));

    int broken = 0;
    const Profile profile(m_path, GetParam());
    for (int read = 0; read < kReads; ++read)
        broken += profile.ReadString(QStringLiteral("TAIL"), QStringLiteral("LAST")) != QLatin1String("end");
    Finish(*writer);
    EXPECT_EQ(broken, 0);
}

INSTANTIATE_TEST_SUITE_P(EachRewrite, ProfileWriters,
                         ::testing::Values(Profile::Rewrite::Atomically, Profile::Rewrite::InPlace),
                         [](const auto& info) {
                             return info.param == Profile::Rewrite::InPlace ? "InPlace" : "Atomically";
                         });

class AtomicProfileWriter : public ProfileWriters
{};

TEST_P(AtomicProfileWriter, AWriterKilledMidWriteLeavesTheOldFileOrTheNew)
{
    constexpr int kChars = 1'000'000;
    constexpr int kKills = 20;
    ASSERT_TRUE(WriteTextLines(m_path, Lines("[BIG]\nVALUE=initial\n[TAIL]\nLAST=end\n")));
    for (int kill = 0; kill < kKills; ++kill) {
        auto writer = Start(
            {QStringLiteral("churn"), m_path, QLatin1String(RewriteArgument()), QString::number(kChars)});
        ASSERT_TRUE(WaitForLine(*writer));
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(WaitForLine(*writer));
        // The kills step through one write after another, so that some land in the middle of the writing.
        const auto oneWrite = std::chrono::steady_clock::now() - started;
        std::this_thread::sleep_for(oneWrite * kill / kKills);
        Finish(*writer);
        EXPECT_TRUE(IsWhole(ReadTextLines(m_path), kChars)) << "after kill " << kill;
    }
}

INSTANTIATE_TEST_SUITE_P(Atomically, AtomicProfileWriter, ::testing::Values(Profile::Rewrite::Atomically));

} // namespace
} // namespace calvetta
