// The string-array files: the blacklist that keeps addresses from being subscribed or mailed, and the
// spool files that hold the answers a pass still has to send.
#include "platform/text_file.h"
#include "storage/string_array_file.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace calvetta::storage {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(StringArrayFile, LoadsTrimmedLinesWithoutCommentsOrBlanks)
{
    TempFolder folder;
    const QString path = folder.Path(QStringLiteral("list.send.sub.spool"));
    const QString longLine = QString(1500, QLatin1Char('a')) + U("@example.org");
    ASSERT_TRUE(
        WriteTextLines(path, {U("  first@example.org  "), U(""), U("   "), U("// a comment"),
                              U("http://www.example.org/"), U("x//y"), longLine, U("\tlast@example.org\t")}));
    CStringArrayFile file;
    file.SetEntries({U("left over")});
    ASSERT_TRUE(file.Load(path, CStringArrayFile::AfterLoad::Keep));
    EXPECT_EQ(file.entries(), QStringList({U("first@example.org"), longLine, U("last@example.org")}));

    // A file saved as UTF-8 by an editor reads the same.
    WriteBytes(path, "\xEF\xBB\xBF"
                     "one\r\ntwo\n");
    ASSERT_TRUE(file.Load(path, CStringArrayFile::AfterLoad::Keep));
    EXPECT_EQ(file.entries(), QStringList({U("one"), U("two")}));
}

TEST(StringArrayFile, DeletesWhatItLoadedOnlyWhenTheCallerAsks)
{
    TempFolder folder;
    // The path's text decides nothing: a spool folder may well be called anything.
    ASSERT_TRUE(QDir().mkpath(folder.Path(QStringLiteral("blacklist9.txt.d"))));
    const QString spool = folder.Path(QStringLiteral("blacklist9.txt.d/A1.send.rem.spool"));
    const QString blacklist = folder.Path(QStringLiteral("blacklist9.txt"));
    ASSERT_TRUE(CStringArrayFile::AppendLine(spool, U("gone@example.org")));
    ASSERT_TRUE(CStringArrayFile::AppendLine(blacklist, U("bad.example")));

    CStringArrayFile file;
    ASSERT_TRUE(file.Load(spool, CStringArrayFile::AfterLoad::Delete));
    EXPECT_EQ(file.entries(), QStringList({U("gone@example.org")}));
    EXPECT_TRUE(file.cleared());
    EXPECT_FALSE(QFile::exists(spool));

    ASSERT_TRUE(file.Load(blacklist, CStringArrayFile::AfterLoad::Keep));
    EXPECT_TRUE(QFile::exists(blacklist));

    // Read, but not deletable even by root: the caller hears that it will see the entries again.
    ASSERT_TRUE(file.Load(QStringLiteral("/proc/self/status"), CStringArrayFile::AfterLoad::Delete));
    EXPECT_FALSE(file.entries().isEmpty());
    EXPECT_FALSE(file.cleared());
}

TEST(StringArrayFile, AnUnreadableFileGivesFalseAndNoEntries)
{
    TempFolder folder;
    CStringArrayFile file;
    for (const QString& path : {folder.Path(QStringLiteral("missing.spool")), folder.Path()}) {
        file.SetEntries({U("stale")});
        EXPECT_FALSE(file.Load(path, CStringArrayFile::AfterLoad::Delete)) << path.toStdString();
        EXPECT_TRUE(file.entries().isEmpty());
        EXPECT_TRUE(file.cleared());
    }
    EXPECT_TRUE(QFileInfo(folder.Path()).isDir());

    // Junk is read as whatever lines it makes, and nothing worse happens.
    QByteArray junk(4096, '\0');
    for (qsizetype i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 7919) % 251);
    WriteBytes(folder.Path(QStringLiteral("junk")), junk);
    EXPECT_TRUE(file.Load(folder.Path(QStringLiteral("junk")), CStringArrayFile::AfterLoad::Keep));
}

TEST(StringArrayFile, SavesTrimmedEntriesAsUtf16LinesInOneStep)
{
    TempFolder folder;
    const QString path = folder.Path(QStringLiteral("A1.forward.spool"));
    CStringArrayFile file;
    file.SetEntries({U(" 1.eml "), U(""), U("  "), U("2.eml")});
    ASSERT_TRUE(file.Save(path));
    EXPECT_EQ(ReadBytes(path), EncodeTextFile(U("1.eml\r\n2.eml\r\n")));

    // The new file takes the old one's place whole: a reader of the old file still sees it all.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    file.SetEntries({});
    ASSERT_TRUE(file.Save(path));
    EXPECT_EQ(ReadBytes(path), EncodeTextFile(QString())); // just the mark
    EXPECT_EQ(old.readAll(), EncodeTextFile(U("1.eml\r\n2.eml\r\n")));

    EXPECT_FALSE(file.Save(folder.Path(QStringLiteral("no/such/folder/x.spool"))));
}

TEST(StringArrayFile, AppendsOneLineAtATime)
{
    TempFolder folder;
    const QString path = folder.Path(QStringLiteral("A1.dopt.sub.spool"));
    ASSERT_TRUE(CStringArrayFile::AppendLine(path, U("one@example.org")));
    ASSERT_TRUE(CStringArrayFile::AppendLine(path, U("zwei@example.org")));
    EXPECT_EQ(ReadBytes(path), EncodeTextFile(U("one@example.org\r\nzwei@example.org\r\n")));

    // An address from a hostile message must not smuggle in a second entry.
    EXPECT_FALSE(CStringArrayFile::AppendLine(path, U("a@example.org\r\nvictim@example.org")));
    EXPECT_FALSE(CStringArrayFile::AppendLine(path, U("a@example.org\nvictim@example.org")));
    EXPECT_EQ(ReadBytes(path), EncodeTextFile(U("one@example.org\r\nzwei@example.org\r\n")));

    EXPECT_FALSE(CStringArrayFile::AppendLine(folder.Path(QStringLiteral("no/such/x.spool")), U("x")));
}

TEST(Blacklist, BlocksEveryAddressThatHoldsAnEntry)
{
    TempFolder folder;
    ASSERT_TRUE(WriteTextLines(folder.Path(QLatin1String(kBlacklistFile)),
                               {U("// addresses we never mail"), U("Spam.Example"),
                                U("http://www.spam.example/"), U("  boss@Corp.TEST "), U("")}));
    const CStringArrayFile blacklist = LoadBlacklist(folder.Path());
    EXPECT_EQ(blacklist.entries(), QStringList({U("spam.example"), U("boss@corp.test")}));
    EXPECT_TRUE(QFile::exists(folder.Path(QLatin1String(kBlacklistFile))));

    const struct
    {
        const char* address;
        bool blocked;
    } cases[] = {
        {"anyone@spam.example", true},
        {"anyone@mail.spam.example.org", true}, // holds the same letters: blocked too
        {"boss@corp.test", true},
        {"other@corp.test", false},
        {"anyone@SPAM.EXAMPLE", false}, // callers lower-case the address
        {"anyone@spam.exampl", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(blacklist.MatchesAny(U(c.address)), c.blocked) << c.address;

    // The data folder may come with or without its trailing slash.
    EXPECT_EQ(LoadBlacklist(folder.Path().chopped(1)).entries(), blacklist.entries());
    TempFolder empty;
    EXPECT_TRUE(LoadBlacklist(empty.Path()).entries().isEmpty());
    EXPECT_FALSE(LoadBlacklist(empty.Path()).MatchesAny(U("anyone@example.org")));

    // Without a data folder, a blacklist in the current folder is none of ours.
    const QString workingFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.Path()));
    const QStringList withoutFolder = LoadBlacklist(QString()).entries();
    QDir::setCurrent(workingFolder);
    EXPECT_TRUE(withoutFolder.isEmpty());
}

TEST(Blacklist, FollowsEveryChangeOfItsEntries)
{
    CStringArrayFile blacklist;
    EXPECT_FALSE(blacklist.MatchesAny(U("a@spam.example")));
    blacklist.Append(U("spam.example"));
    EXPECT_TRUE(blacklist.MatchesAny(U("a@spam.example")));
    blacklist.SetEntries({U("Junk.Example")});
    EXPECT_FALSE(blacklist.MatchesAny(U("a@spam.example")));
    EXPECT_FALSE(blacklist.MatchesAny(U("a@junk.example")));
    blacklist.MakeLower();
    EXPECT_TRUE(blacklist.MatchesAny(U("a@junk.example")));

    TempFolder folder;
    ASSERT_TRUE(WriteTextLines(folder.Path(QStringLiteral("b.txt")), {U("other.example")}));
    ASSERT_TRUE(blacklist.Load(folder.Path(QStringLiteral("b.txt")), CStringArrayFile::AfterLoad::Keep));
    EXPECT_FALSE(blacklist.MatchesAny(U("a@junk.example")));
    EXPECT_TRUE(blacklist.MatchesAny(U("a@other.example")));

    // An empty entry matches nothing, and an empty text never matches.
    blacklist.SetEntries({QString()});
    EXPECT_FALSE(blacklist.MatchesAny(U("a@junk.example")));
    EXPECT_FALSE(blacklist.MatchesAny(QString()));
}

} // namespace
} // namespace calvetta::storage
