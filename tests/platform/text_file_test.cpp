// The text files that every program writes and reads: UTF-16LE with a mark and CR LF, read back whole.
#include "platform/text_file.h"
#include "support/file_size_limit.h"
#include "support/qt_print.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFileInfo>

namespace calvetta {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

mode_t ModeOf(const QString& path)
{
    struct stat info
    {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

QByteArray Utf16(const char16_t* text)
{
    return QByteArray(reinterpret_cast<const char*>(text), std::char_traits<char16_t>::length(text) * 2);
}

TEST(TextFile, WritesUtf16WithMarkAndCrLfAndReadsItBackWhole)
{
    TempFolder folder;
    const QString path = folder.Path(QStringLiteral("lines.txt"));
    const QString longLine(5000, QLatin1Char('x'));
    const QStringList lines{QStringLiteral("Grüße €"), QString(), longLine + QLatin1Char('!')};

    ASSERT_TRUE(WriteTextLines(path, lines));

    const QByteArray expected = QByteArray("\xFF\xFE") + Utf16(u"Grüße €\r\n\r\n") +
                                Utf16(reinterpret_cast<const char16_t*>(longLine.utf16())) + Utf16(u"!\r\n");
    EXPECT_EQ(ReadBytes(path), expected);
    EXPECT_EQ(ReadTextLines(path), lines);
    EXPECT_EQ(ModeOf(path), 0600u);
}

TEST(TextFile, DecodesEachMarkAndLineEnd)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
        QStringList lines;
    };
    const QStringList words{QStringLiteral("Grüße"), QStringLiteral("zwei")};
    const Case cases[] = {
        {"UTF-16LE with mark", QByteArray("\xFF\xFE") + Utf16(u"Grüße\r\nzwei\r\n"), words},
        {"UTF-8 with mark",
         QByteArray("\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F"
                    "e\r\nzwei\r\n"),
         words},
        {"UTF-8 without mark",
         QByteArray("Gr\xC3\xBC\xC3\x9F"
                    "e\nzwei"),
         words},
        {"blank lines kept", QByteArray("a\n\n\nb\n"), {QStringLiteral("a"), {}, {}, QStringLiteral("b")}},
        {"empty file", QByteArray(), {}},
        {"mark alone", QByteArray("\xFF\xFE"), {}},
        {"odd byte after UTF-16", QByteArray("\xFF\xFE") + Utf16(u"ab") + 'c', {QStringLiteral("ab")}},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        const QString path = folder.Path(QStringLiteral("case.txt"));
        WriteBytes(path, c.bytes);
        EXPECT_EQ(ReadTextLines(path), c.lines) << c.what;
    }
}

TEST(TextFile, AppendWritesTheMarkOnlyAtTheStart)
{
    TempFolder folder;
    const QString path = folder.Path(QStringLiteral("log.txt"));

    ASSERT_TRUE(AppendTextLine(path, QStringLiteral("one")));
    ASSERT_TRUE(AppendTextLine(path, QStringLiteral("zwei ü")));

    EXPECT_EQ(ReadBytes(path), QByteArray("\xFF\xFE") + Utf16(u"one\r\nzwei ü\r\n"));
    EXPECT_EQ(ModeOf(path), 0600u);
}

TEST(TextFile, ReplacingKeepsTheModeOfAnExistingFile)
{
    TempFolder folder;
    const QString path = folder.Path(QStringLiteral("shared.txt"));
    WriteBytes(path, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);

    ASSERT_TRUE(WriteTextLines(path, {QStringLiteral("new")}));

    EXPECT_EQ(ReadTextLines(path), QStringList{QStringLiteral("new")});
    EXPECT_EQ(ModeOf(path), 0640u);
}

// A disk that fills up can take part of a file without an error: the short file must not replace the
// old one. Sizes on both sides of the write buffer.
TEST(TextFile, AFileWrittenShortLeavesTheOldOneInPlace)
{
    TempFolder folder;
    const QString path = folder.Path(QStringLiteral("history"));
    ASSERT_TRUE(WriteTextLines(path, {QStringLiteral("old")}));
    for (const int chars : {6'000, 60'000}) {
        {
            testing::FileSizeLimit limit(4096);
            EXPECT_FALSE(WriteTextLines(path, {QString(chars, QLatin1Char('x'))})) << chars;
        }
        EXPECT_EQ(ReadTextLines(path), QStringList{QStringLiteral("old")}) << chars;
    }
}

// A spool or log line that the disk takes only in part is taken back, or it would run into the line
// appended once there is space again and spoil both.
TEST(TextFile, ALineAppendedShortIsTakenBackWhole)
{
    TempFolder folder;
    const QString path = folder.Path(QStringLiteral("L1.dopt.sub.spool"));
    ASSERT_TRUE(AppendTextLine(path, QStringLiteral("ann@example.org")));
    const qint64 before = QFileInfo(path).size();
    {
        testing::FileSizeLimit limit(before + 10);
        EXPECT_FALSE(AppendTextLine(path, QStringLiteral("bob@example.org")));
    }
    EXPECT_EQ(QFileInfo(path).size(), before);
    ASSERT_TRUE(AppendTextLine(path, QStringLiteral("cy@example.org")));
    EXPECT_EQ(ReadTextLines(path),
              (QStringList{QStringLiteral("ann@example.org"), QStringLiteral("cy@example.org")}));
}

TEST(TextFile, MissingFileOrFolderIsReportedNotCreated)
{
    TempFolder folder;
    EXPECT_EQ(ReadTextLines(folder.Path(QStringLiteral("none.txt"))), std::nullopt);
    EXPECT_EQ(ReadTextFile(folder.Path(QStringLiteral("none.txt"))), std::nullopt);
    EXPECT_FALSE(WriteTextLines(folder.Path(QStringLiteral("no/such/folder.txt")), {QStringLiteral("x")}));
    EXPECT_FALSE(AppendTextLine(folder.Path(QStringLiteral("no/such/folder.txt")), QStringLiteral("x")));
}

} // namespace
} // namespace calvetta
