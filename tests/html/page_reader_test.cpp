// Reading pages by the character set their head declares, and the file helpers beneath.
#include "html/file_helpers.h"
#include "html/page_reader.h"
#include "platform/paths.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>

namespace calvetta::html {
namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(ReadHtmlWithCharset, DecodesByTheHeadAndRewritesTheDeclaration)
{
    const struct
    {
        const char* what;
        QByteArray page;
        const char* text;
    } cases[] = {
        {"UTF-8 head",
         "<head><meta charset=utf-8></head><body>Gr\xC3\xBC\xC3\x9F"
         "e  x</body>",
         "<head><meta charset=utf-8></head><body>Grüße  x</body>"},
        {"ISO-8859-15 wins over ISO-8859-1",
         "<HEAD><META content=\"text/html; CHARSET=ISO-8859-15\"></HEAD><BODY>\xA4  x</BODY>",
         "<HEAD><META content=\"text/html; Charset=utf-8\"></HEAD><BODY>€ x</BODY>"},
        {"blanks after < and a declaration in its own quotes",
         "< head><meta charset=\"windows-1252\">< body>\x80",
         "< head><meta charset=\"windows-1252\">< body>€"},
        {"no declaration: valid UTF-8", "<head></head><body>\xC3\xA4</body>", "<head></head><body>ä</body>"},
        {"no declaration: other bytes", "<head></head><body>\xE4</body>", "<head></head><body>ä</body>"},
        {"neither body nor head", "<p>\xC3\xA4</p>", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadHtmlWithCharset(c.page), S(c.text)) << c.what;
}

TEST(ReadHtmlPage, FallsBackToUnicodeTextAndFailsOnlyWhenUnreadable)
{
    testing::TempFolder folder;
    EXPECT_EQ(ReadHtmlPage(folder.Path(S("missing.htm"))), std::nullopt);

    const QString utf16 = folder.Path(S("utf16.htm"));
    const QString page = S("<html><meta content=\"text/html; charset=unicode\"><body>Ä</body></html>");
    testing::WriteBytes(utf16, QByteArray("\xFF\xFE") +
                                   QByteArray(reinterpret_cast<const char*>(page.utf16()), page.size() * 2));
    EXPECT_EQ(ReadHtmlPage(utf16),
              S("<html><meta content=\"text/html; charset=utf-8\"><body>Ä</body></html>"));

    // A fragment without body or head that is valid UTF-8 is read as UTF-8, not as UTF-16LE.
    const QString fragment = folder.Path(S("fragment.htm"));
    testing::WriteBytes(fragment, "<p>Gr\xC3\xBC\xC3\x9F"
                                  "e</p>\r\n");
    EXPECT_EQ(ReadHtmlPage(fragment), S("<p>Grüße</p>\n"));
    const QString unmarked16 = folder.Path(S("unmarked16.htm"));
    testing::WriteBytes(unmarked16, QByteArray("<\0p\0>\0", 6));
    EXPECT_EQ(ReadHtmlPage(unmarked16), S("<p>"));
    // Neither UTF-8 nor zero bytes: a page of the old code page.
    const QString ansi = folder.Path(S("ansi.htm"));
    testing::WriteBytes(ansi, "<p>Gr\xFC\xDF"
                              "e \x80 5</p>");
    EXPECT_EQ(ReadHtmlFileUnicode(ansi), S("<p>Grüße € 5</p>"));
}

TEST(FileHelpers, ReadWriteAndMeasure)
{
    testing::TempFolder folder;
    const QString path = folder.Path(S("a.htm"));
    ASSERT_TRUE(WriteNarrowFile(QByteArray("ab\0cd", 5), path));
    EXPECT_EQ(testing::ReadBytes(path), "ab");
    EXPECT_FALSE(WriteNarrowFile("x", folder.Path(S("no/such/folder/a.htm"))));

    // A file the user saves where they chose is theirs to share as the umask says; under the
    // documents folder, and for the helpers' own files, only the owner reads it.
    const mode_t umask = ::umask(022);
    const QString exported = folder.Path(S("export.htm"));
    ASSERT_TRUE(ExportNarrowFile("<p>", exported));
    EXPECT_TRUE(QFile::permissions(exported).testFlag(QFileDevice::ReadOther));
    EXPECT_FALSE(QFile::permissions(path).testFlag(QFileDevice::ReadOther));
    const QByteArray ownDocuments = qgetenv("CALVETTA_DOCUMENTS");
    qputenv("CALVETTA_DOCUMENTS", folder.Path(S("documents")).toLocal8Bit());
    const QString documents = DocumentsFolder() + S("export.htm");
    ASSERT_TRUE(ExportNarrowFile("<p>", documents));
    EXPECT_FALSE(QFile::permissions(documents).testFlag(QFileDevice::ReadOther));
    ownDocuments.isNull() ? qunsetenv("CALVETTA_DOCUMENTS") : qputenv("CALVETTA_DOCUMENTS", ownDocuments);
    ::umask(umask);

    const QByteArray meta = "<meta name=\"ProgId\" content=\"FrontPage.Editor.Document\">";
    testing::WriteBytes(path, meta + "\r\n<p>\r\n" + meta + "\n" + meta);
    EXPECT_EQ(ReadHtmlFileBytes(path), QByteArray("<p>\n") + meta);

    ASSERT_TRUE(WriteUnicodeFile(S("a\nb"), path));
    EXPECT_EQ(testing::ReadBytes(path), QByteArray("\xFF\xFE"
                                                   "a\0\r\0\n\0b\0",
                                                   10));
    EXPECT_EQ(FileSizeOf(S("  ") + path + S(" ")), 10);
    EXPECT_EQ(FileSizeOf(QString()), 0);
    EXPECT_EQ(FileSizeOf(folder.Path()), 0);

    // Sizes past 4 GB are kept whole; the file is sparse, so it costs no disk.
    QFile big(folder.Path(S("big.png")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(qint64(5) << 30));
    EXPECT_EQ(FileSizeOf(big.fileName()), qint64(5) << 30);
}

} // namespace
} // namespace calvetta::html
