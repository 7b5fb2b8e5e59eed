// The main program's settings files: what loads from them, what is written back, and the shared file
// that is made once and never replaced.
#include "platform/profile.h"
#include "platform/text_file.h"
#include "storage/program_settings.h"
#include "support/qt_print.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace calvetta::storage {
namespace {

class ProgramSettingsTest : public ::testing::Test
{
protected:
    QString LocalPath() const { return m_folder.Path(QStringLiteral("local9.brenik")); }
    QString DataFolder() const { return m_folder.Path(QStringLiteral("data")); }
    QString SharedPath() const { return DataFolder() + QStringLiteral("/config9.brenik"); }

    void SetUp() override { ASSERT_TRUE(QDir().mkpath(DataFolder())); }

    Profile Local() const { return Profile(LocalPath()); }
    Profile Shared() const { return Profile(SharedPath()); }

    int WidthOf(const ProgramSettings& settings, const char* key)
    {
        for (std::size_t i = 0; i < ColumnWidths().size(); ++i)
            if (QLatin1String(ColumnWidths()[i].key) == QLatin1String(key))
                return settings.columnWidths[i];
        ADD_FAILURE() << "no column " << key;
        return -1;
    }

    testing::TempFolder m_folder;
};

TEST_F(ProgramSettingsTest, MissingFilesGiveTheDefaults)
{
    ProgramSettings settings(LocalPath());
    ASSERT_TRUE(settings.LoadConfig());
    EXPECT_TRUE(settings.dataFolder.isEmpty());
    EXPECT_TRUE(settings.sharedSettingsPath.isEmpty());
    EXPECT_TRUE(settings.databaseLink.isEmpty());
    EXPECT_FALSE(settings.clientMode);
    EXPECT_EQ(settings.language, QLatin1String("english.txt"));
    EXPECT_TRUE(settings.autoUpdate);
    EXPECT_EQ(settings.mailer, QLatin1String("listname"));
    EXPECT_EQ(settings.returnedFrom[4], QLatin1String("EXCHANGE"));
    EXPECT_TRUE(settings.returnedFrom[5].isEmpty());
    EXPECT_EQ(settings.returnedSubject[8], QLatin1String("MAIL SYSTEM ERROR"));
    EXPECT_EQ(settings.detectReturned, QLatin1String("1"));
    EXPECT_TRUE(settings.autoReply.isEmpty());
    EXPECT_EQ(settings.interval, 60);
    EXPECT_EQ(settings.maxPop, 1000);
    EXPECT_EQ(WidthOf(settings, "D2"), 300);
    EXPECT_EQ(WidthOf(settings, "S7"), 85);
}

TEST_F(ProgramSettingsTest, BothFilesLoadWithTheDataFolderEndingInASlash)
{
    Local().Write(QStringLiteral("TAVO"), QStringLiteral("DATADIR"), DataFolder());
    Local().Write(QStringLiteral("TAVO"), QStringLiteral("DBLINK"), QStringLiteral("DSN=lists"));
    Local().WriteInt(QStringLiteral("TAVO"), QStringLiteral("CLIENTMODE"), 2);
    Local().Write(QStringLiteral("TAVO"), QStringLiteral("LANG"), QStringLiteral("deutsch.txt"));
    Shared().Write(QStringLiteral("TAVO"), QStringLiteral("AUTOUPDATE"), QStringLiteral("1 (weekly)"));
    Shared().Write(QStringLiteral("TAVO"), QStringLiteral("XMAILER"), QStringLiteral("none"));
    Shared().Write(QStringLiteral("RETURNED"), QStringLiteral("FROM7"), QStringLiteral("BOUNCER"));
    Shared().Write(QStringLiteral("RETURNED"), QStringLiteral("CHALLENGE"), QStringLiteral("1"));
    Shared().WriteInt(QStringLiteral("TIMER"), QStringLiteral("INTERVAL"), 15);
    Shared().WriteInt(QStringLiteral("TAVO"), QStringLiteral("MAXPOP"), 0);

    ProgramSettings settings(LocalPath());
    ASSERT_TRUE(settings.LoadConfig());
    EXPECT_EQ(settings.dataFolder, DataFolder() + QLatin1Char('/'));
    EXPECT_EQ(settings.sharedSettingsPath, SharedPath());
    EXPECT_EQ(settings.databaseLink, QLatin1String("DSN=lists"));
    EXPECT_TRUE(settings.clientMode);
    EXPECT_EQ(settings.language, QLatin1String("deutsch.txt"));
    EXPECT_TRUE(settings.autoUpdate);
    EXPECT_EQ(settings.mailer, QLatin1String("none"));
    EXPECT_EQ(settings.returnedFrom[7], QLatin1String("BOUNCER"));
    EXPECT_EQ(settings.returnedFrom[0], QLatin1String("MAIL DELIVERY"));
    EXPECT_EQ(settings.challenge, QLatin1String("1"));
    EXPECT_EQ(settings.interval, 15);
    EXPECT_EQ(settings.maxPop, 0);

    Shared().Write(QStringLiteral("TAVO"), QStringLiteral("AUTOUPDATE"), QStringLiteral("01"));
    ASSERT_TRUE(settings.LoadConfig());
    EXPECT_FALSE(settings.autoUpdate);
}

TEST_F(ProgramSettingsTest, ColumnsTooNarrowToShowLoadAsAHundred)
{
    struct WidthCase
    {
        const char* key;
        int stored, loaded;
    };
    const WidthCase cases[] = {
        {"D1", 19, 100}, {"D1", 20, 20}, {"C2", 49, 100}, {"C2", 50, 50}, {"S4", -5, 100}, {"S4", 640, 640},
    };
    for (const WidthCase& test : cases) {
        Local().WriteInt(QStringLiteral("COLS"), QLatin1String(test.key), test.stored);
        ProgramSettings settings(LocalPath());
        ASSERT_TRUE(settings.LoadConfig());
        EXPECT_EQ(WidthOf(settings, test.key), test.loaded) << test.key << " stored as " << test.stored;
    }
}

TEST_F(ProgramSettingsTest, TheSharedFileIsMadeOnceAndThenOnlyChanged)
{
    ProgramSettings settings(LocalPath());
    settings.dataFolder = DataFolder();
    settings.databaseLink = QStringLiteral("DSN=lists");
    settings.heloHostName = QStringLiteral("mail.example.org");
    settings.returnedSubject[19] = QStringLiteral("BOUNCED");
    settings.retry = 5;
    settings.columnWidths[0] = 333;
    ASSERT_TRUE(settings.SaveConfig());

    const QByteArray bytes = testing::ReadBytes(SharedPath());
    EXPECT_TRUE(bytes.startsWith(EncodeTextFile(QStringLiteral("// BRENIK CALVETTA\r\n"))))
        << bytes.toHex().data();
    EXPECT_EQ(settings.sharedSettingsPath, SharedPath());
    EXPECT_EQ(Shared().ReadString(QStringLiteral("TAVO"), QStringLiteral("HELOHOSTNAME")),
              QLatin1String("mail.example.org"));
    EXPECT_EQ(Shared().ReadString(QStringLiteral("RETURNED"), QStringLiteral("SUBJECT19")),
              QLatin1String("BOUNCED"));
    EXPECT_EQ(Shared().ReadInt(QStringLiteral("TAVO"), QStringLiteral("RETRY"), 0), 5);
    EXPECT_EQ(Shared().ReadInt(QStringLiteral("TIMER"), QStringLiteral("INTERVAL"), 0), 60);
    EXPECT_EQ(Local().ReadString(QStringLiteral("TAVO"), QStringLiteral("DATADIR")),
              DataFolder() + QLatin1Char('/'));
    EXPECT_EQ(Local().ReadString(QStringLiteral("TAVO"), QStringLiteral("DBLINK")),
              QLatin1String("DSN=lists"));
    EXPECT_EQ(Local().ReadInt(QStringLiteral("COLS"), QStringLiteral("D1"), 0), 333);
    EXPECT_EQ(Shared().ReadInt(QStringLiteral("COLS"), QStringLiteral("D1"), -1), -1)
        << "widths are per machine";
    // A new file lists the patterns of returned mail before what is done with it.
    const QStringList returned = Shared().SectionKeys(QStringLiteral("RETURNED")).value_or(QStringList());
    ASSERT_EQ(returned.size(), 50);
    EXPECT_TRUE(returned.front().startsWith(QLatin1String("FROM0="))) << returned.front().toStdString();
    EXPECT_TRUE(returned[40].startsWith(QLatin1String("FILTER="))) << returned[40].toStdString();
    EXPECT_TRUE(returned.back().startsWith(QLatin1String("DETECT="))) << returned.back().toStdString();

    // Keys that others wrote into the shared file stay; the file is not made anew.
    Shared().Write(QStringLiteral("ELISTS"), QStringLiteral("5A"), QStringLiteral("DSN=members"));
    settings.retry = 2;
    ASSERT_TRUE(settings.SaveConfig());
    EXPECT_EQ(Shared().ReadString(QStringLiteral("ELISTS"), QStringLiteral("5A")),
              QLatin1String("DSN=members"));
    EXPECT_EQ(Shared().ReadInt(QStringLiteral("TAVO"), QStringLiteral("RETRY"), 0), 2);
    EXPECT_EQ(testing::ReadBytes(SharedPath()).indexOf(EncodeTextFile(QStringLiteral("// BRENIK")).mid(2)),
              2);

    ProgramSettings reloaded(LocalPath());
    ASSERT_TRUE(reloaded.LoadConfig());
    EXPECT_EQ(reloaded.heloHostName, QLatin1String("mail.example.org"));
    EXPECT_EQ(reloaded.returnedSubject[19], QLatin1String("BOUNCED"));
    EXPECT_EQ(reloaded.columnWidths[0], 333);
}

TEST_F(ProgramSettingsTest, WithoutADataFolderThereIsNoSharedFile)
{
    const QString workingFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(DataFolder()));
    ProgramSettings settings(LocalPath());
    settings.retry = 9;
    const bool saved = settings.SaveConfig();
    QDir::setCurrent(workingFolder);

    ASSERT_TRUE(saved);
    EXPECT_TRUE(settings.sharedSettingsPath.isEmpty());
    EXPECT_TRUE(QDir(DataFolder()).isEmpty()) << "no bare config9.brenik in the working folder";
    EXPECT_EQ(Local().ReadString(QStringLiteral("TAVO"), QStringLiteral("DATADIR"), QStringLiteral("unset")),
              QString());
}

} // namespace
} // namespace calvetta::storage
