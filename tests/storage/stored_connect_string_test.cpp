// Connect strings keep their passwords scrambled wherever they are stored: every form a user may type
// must read back as typed, and no stored form may show the password.
#include "platform/database/connect_string.h"
#include "platform/profile.h"
#include "storage/program_settings.h"
#include "storage/stored_connect_string.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace calvetta::storage {
namespace {

TEST(StoredConnectString, EveryFormReadsBackAsTypedWithoutShowingThePassword)
{
    const struct
    {
        const char* typed;
        const char* password; // what the stored text must not hold; null for none
    } cases[] = {
        {"DRIVER={PostgreSQL Unicode};SERVER=localhost;UID=ann;PWD=Secret-42;PORT=5432", "Secret-42"},
        {"DSN=members;PWD={se;cr}}et=1};UID=ann", "se;cr}}et=1"},
        {"dsn=members;uid=ann;pwd=lowercase", "lowercase"},
        {"password = spaced words ;UID=ann", "spaced words"},
        {"DSN=a;PWD=first;Password=second", "first"},
        {"DSN=a;PWD=first;Password=second", "second"},
        // A password that happens to look stored is typed, and reads back as typed.
        {"DSN=a;PWD=@@already", "already"},
        {"DSN=a;PWD=;UID=ann", nullptr},
        {"DSN=a;PWD={}", nullptr},
        {"DRIVER={SQLite3};DSN='';DBQ=/data/tavo.accdb", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        const QString stored = StoreConnectString(typed);
        EXPECT_EQ(ReadConnectString(stored), typed) << c.typed;
        EXPECT_EQ(db::MaskPassword(stored), db::MaskPassword(typed))
            << "keys stay where they were: " << c.typed;
        if (c.password)
            EXPECT_FALSE(stored.contains(QString::fromUtf8(c.password))) << stored.toStdString();
        else
            EXPECT_EQ(stored, typed);
    }
}

TEST(StoredConnectString, KeepsItsStoredFormAndReadsPlainOnesAsTheyStand)
{
    // Files written now must read in every later build: the key and the form never change.
    EXPECT_EQ(StoreConnectString(QStringLiteral("UID=ann;PWD=secret")),
              QStringLiteral("UID=ann;PWD=@@1CiDCq"));
    // What older files and hand edits hold.
    for (const char* plain : {"UID=ann;PWD=secret", "PWD={a;b}", "PWD=@@"})
        EXPECT_EQ(ReadConnectString(QString::fromUtf8(plain)), QString::fromUtf8(plain));
}

TEST(StoredConnectString, PasswordRunningOverASemicolonOpensWithThePasswordThatWasTested)
{
    // The parser and the drivers take the password up to its first semicolon; the setup tested that one,
    // so that is the one that must open. Scrambled, the part after the semicolon could come to hold "="
    // and read as a key of its own: that of "ab;R" becomes "=".
    for (const char* password : {"se;cr et", "a}b;c", "ab;R", "ab;cd"}) {
        const QString typed = QStringLiteral("UID=ann;PWD=%1;PORT=5432").arg(QString::fromUtf8(password));
        const QString tested = *db::ConnectString::Parse(typed).Value(QStringLiteral("PWD"));
        const QString stored = StoreConnectString(typed);
        const QString read = ReadConnectString(stored);
        EXPECT_EQ(read, typed);
        const db::ConnectString parsed = db::ConnectString::Parse(read);
        EXPECT_EQ(parsed.Value(QStringLiteral("PWD")), tested) << read.toStdString();
        EXPECT_EQ(parsed.Value(QStringLiteral("PORT")), QStringLiteral("5432")) << stored.toStdString();
        EXPECT_FALSE(stored.contains(tested)) << stored.toStdString();
        EXPECT_EQ(db::MaskPassword(stored), QStringLiteral("UID=ann;PWD=***;PORT=5432"));
    }
}

TEST(StoredConnectString, DatabaseLinkIsWrittenScrambledAndLoadedPlain)
{
    testing::TempFolder folder;
    const QString local = folder.Path(QStringLiteral("local9.brenik"));
    const QString link = QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=db;UID=ann;PWD=hush-hush");

    ProgramSettings settings(local);
    settings.databaseLink = link;
    ASSERT_TRUE(settings.SaveConfig());
    const QString written = Profile(local).ReadString(QStringLiteral("TAVO"), QStringLiteral("DBLINK"));
    EXPECT_FALSE(written.contains(QLatin1String("hush"))) << written.toStdString();
    EXPECT_TRUE(written.startsWith(QLatin1String("DRIVER={PostgreSQL Unicode};SERVER=db;UID=ann;PWD=@@")));

    ProgramSettings loaded(local);
    loaded.LoadConfig();
    EXPECT_EQ(loaded.databaseLink, link);
    EXPECT_EQ(ReadDatabaseLink(local), link);

    // Saved again after loading, it is scrambled once, not twice.
    ASSERT_TRUE(loaded.SaveConfig());
    EXPECT_EQ(Profile(local).ReadString(QStringLiteral("TAVO"), QStringLiteral("DBLINK")), written);

    // The stored form is longer by its "@@": a link at a program's cap still opens with its password,
    // and so does one whose password ends the line with spaces that the file does not keep.
    const QString atCap = QStringLiteral("DBQ=%1;PWD=hush-hush").arg(QString(80, QLatin1Char('x')));
    ASSERT_TRUE(WriteDatabaseLink(local, atCap));
    EXPECT_EQ(ReadDatabaseLink(local, int(atCap.size())), atCap);
    ASSERT_TRUE(WriteDatabaseLink(local, QStringLiteral("UID=ann;PWD=hush ")));
    EXPECT_EQ(db::ConnectString::Parse(ReadDatabaseLink(local)).Value(QStringLiteral("PWD")),
              QStringLiteral("hush"));

    // A link that an older version wrote in the clear still opens.
    ASSERT_TRUE(Profile(local).Write(QStringLiteral("TAVO"), QStringLiteral("DBLINK"), link));
    loaded.LoadConfig();
    EXPECT_EQ(loaded.databaseLink, link);
}

} // namespace
} // namespace calvetta::storage
