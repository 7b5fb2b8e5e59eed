// The administrator's page as the form is written into it: decoded by its declaration into text that is
// then declared UTF-8, with nothing else changed; the form in place of the right placeholder; and the
// files on disk as a failure at each step leaves them.
#include "gui/webform/page_rewrite.h"
#include "gui/webform/webform_sample.h"
#include "gui/webform/webform_writer.h"
#include "support/file_size_limit.h"

#include <gtest/gtest.h>

#include <QFile>

namespace calvetta::testing {
namespace {

QByteArray Utf16Page(const QString& text)
{
    QByteArray bytes("\xFF\xFE");
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

TEST(PageDecoding, EveryDeclarationOfTheHeadSaysUtf8AndTheTextIsKept)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* expected; // a piece of the decoded text
        const char* gone;     // a piece that must not be left
    } cases[] = {
        {"name in the content attribute",
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-15\"></head>"
         "<body>Price: \xA4 5</body></html>",
         "content=\"text/html; charset=utf-8\"></head><body>Price: \u20AC 5", "8859"},
        {"name in quotes of its own", "<head><meta charset=\"windows-1252\"></head><body>caf\xE9</body>",
         "<meta charset=\"utf-8\"></head><body>caf\u00E9", "1252"},
        {"spaced upper-case spelling",
         "<HEAD><META CONTENT=\"text/html; CHARSET = ISO-8859-1\"></HEAD><BODY>\xFC",
         "CHARSET = utf-8\"></HEAD><BODY>\u00FC", "8859"},
        {"an address in the head that speaks of a header ends nothing",
         "<head><link rel=\"stylesheet\" href=\"/css/header.css\"><meta http-equiv=\"Content-Type\" "
         "content=\"text/html; charset=iso-8859-1\"></head><body>caf\xE9</body>",
         "charset=utf-8\"></head><body>caf\u00E9", "8859"},
        {"UTF-8 said over bytes of the set also named",
         "<head><meta charset=\"utf-8\"><meta content=\"text/html; charset=iso-8859-15\"></head>"
         "<body>\xA4 caf\xE9</body>",
         "<meta charset=\"utf-8\"><meta content=\"text/html; charset=utf-8\"></head><body>\u20AC caf\u00E9",
         "\uFFFD"},
        {"UTF-8 said over bytes of no set named: Windows-1252",
         "<head><meta charset=\"UTF-8\"></head><body>\x93Jos\xE9\x94</body>",
         "<meta charset=\"utf-8\"></head><body>\u201CJos\u00E9\u201D", "\uFFFD"},
        {"a name the table does not know", "<head><meta charset='x-mac-roman'></head><body>ok</body>",
         "<meta charset='utf-8'>", "roman"},
        {"no declaration, not UTF-8: Windows-1252", "<head></head><body>\x80 caf\xE9</body>",
         "<body>\u20AC caf\u00E9", "\uFFFD"},
        {"no declaration, UTF-8", "<head></head><body>gr\xC3\xBC\xC3\x9F</body>", "gr\u00FC\u00DF", "\uFFFD"},
        {"an XML prolog", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><html><head></head><body>\xE9",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?><html><head></head><body>\u00E9", "8859"},
        {"a script of the head is not a declaration",
         "<head><meta charset=\"utf-8\"><script>var charset = pick;</script></head><body>",
         "<script>var charset = pick;</script>", "charset = utf-8"},
        {"a declaration in the body is text",
         "<head><meta charset=utf-8></head><body>write charset=latin1 here", "write charset=latin1 here",
         "charset=utf-8></head><body>write charset=utf-8"},
        {"blanks of a declared page stay",
         "<head><meta charset=\"iso-8859-1\"></head><body><pre>a  b     c</pre>\xE9  \xE9</body>",
         "<pre>a  b     c</pre>\u00E9  \u00E9", "8859"},
        {"CR LF becomes LF", "<head>\r\n</head>\r\n<body>\r\nx\r\n</body>",
         "<head>\n</head>\n<body>\nx\n</body>", "\r"},
        {"UTF-16LE with its mark",
         Utf16Page(QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                  "charset=unicode\">\r\n</head><body>\u00DF\u20AC TAVO-WEBFORM</body>")),
         "content=\"text/html; charset=utf-8\">\n</head><body>\u00DF\u20AC TAVO-WEBFORM", "unicode"},
    };
    for (const auto& c : cases) {
        const QString text = gui::DecodeFormPage(c.bytes);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.expected))) << c.name << ": " << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromUtf8(c.gone))) << c.name << ": " << text.toStdString();
    }
}

TEST(PageDecoding, TheFormTakesThePlaceOfTheFirstKindOfPlaceholderFound)
{
    const struct
    {
        const char* page;
        const char* written; // F stands for the form
    } cases[] = {
        {"<p>&quot;HTML-WEBFORM&quot;</p><p>TAVO-WEBFORM</p>", "<p>F</p><p>TAVO-WEBFORM</p>"},
        {"<p>TAVO-WEBFORM</p><div>TAVO-WEBFORM</div>", "<p>F</p><div>F</div>"},
        {"<input value=\"TAVO-WEBFORM\"> TAVO-WEBFORM", "<input value=F> TAVO-WEBFORM"},
        {"<title>TAVO-WEBFORM</title><p>TAVO-WEBFORM</p>", "<title>TAVOWEBFORM</title><p>F</p>"},
        {"<TITLE>TAVO-WEBFORM</TITLE>TAVO-WEBFORM", "<title>TAVOWEBFORM</title>F"},
    };
    for (const auto& c : cases) {
        const QString page = QString::fromLatin1(c.page);
        EXPECT_TRUE(gui::HoldsPlaceholder(page)) << c.page;
        EXPECT_EQ(gui::InsertForm(page, QStringLiteral("F")).value_or(QStringLiteral("(none)")),
                  QString::fromLatin1(c.written));
    }
    // A placeholder used as the title, in any of its spellings, is no place for a form.
    for (const char* page :
         {"<title>TAVO-WEBFORM</title>", "<Title>TAVO-WEBFORM</Title>", "<p>tavo-webform</p>"}) {
        EXPECT_FALSE(gui::HoldsPlaceholder(QString::fromLatin1(page))) << page;
        EXPECT_FALSE(gui::InsertForm(QString::fromLatin1(page), QStringLiteral("F"))) << page;
    }
}

TEST(PageDecoding, APageIsAcceptedWhenItCanBeReadAndHoldsAPlaceholder)
{
    TempFolder folder;
    const struct
    {
        const char* file;
        QByteArray content; // none: the file is missing
        gui::PageCheck check;
    } cases[] = {
        {"missing.html", {}, gui::PageCheck::Unreadable},
        {"plain.html", "<head></head><body>Hello</body>", gui::PageCheck::NoPlaceholder},
        {"title.html", "<head><title>TAVO-WEBFORM</title></head><body></body>",
         gui::PageCheck::NoPlaceholder},
        {"join.html", "<head></head><body>TAVO-WEBFORM</body>", gui::PageCheck::Accepted},
        {"wide.html", Utf16Page(QStringLiteral("<body>TAVO-WEBFORM</body>")), gui::PageCheck::Accepted},
    };
    for (const auto& c : cases) {
        const QString path = folder.Path(QLatin1String(c.file));
        if (!c.content.isEmpty())
            WriteBytes(path, c.content);
        EXPECT_EQ(gui::CheckFormPage(path), c.check) << c.file;
    }
}

// A page on disk with its form written by the writer as Finish calls it.
struct WrittenPage : ::testing::Test
{
    TempFolder folder;
    storage::CListRecord list = SampleList();
    gui::WebformState form = SampleForm(list, folder);

    gui::WebformOutcome Write(const QByteArray& page)
    {
        WriteBytes(form.pagePath, page);
        return gui::WriteWebform(form, list, SampleCredit());
    }
    QByteArray Page() const { return ReadBytes(form.pagePath); }
};

TEST_F(WrittenPage, ThePageGetsItsFormInUtf8WithCrLfAndKeepsABackupOfItself)
{
    const QByteArray original = "<html>\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                "charset=iso-8859-1\"></head>\r\n"
                                "<body>\n<p>Caf\xE9  club</p>\n<div>TAVO-WEBFORM</div>\n</body></html>";
    ASSERT_EQ(Write(original), gui::WebformOutcome::Written);

    const QByteArray page = Page();
    EXPECT_TRUE(
        page.startsWith("<html>\r\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                        "charset=utf-8\"></head>\r\n<body>\r\n<p>Caf\xC3\xA9  club</p>\r\n<div>\r\n\r\n"
                        "<!-- START Brenik Calvetta Webform https://maker.example/ -->\r\n"));
    EXPECT_TRUE(page.endsWith("<!-- END Brenik Calvetta Webform -->\r\n\r\n</div>\r\n</body></html>"));
    EXPECT_EQ(page.count("\n"), page.count("\r\n"));
    EXPECT_EQ(ReadBytes(form.backupPath), original);
    const QByteArray script = ReadBytes(form.scriptPath);
    EXPECT_TRUE(script.startsWith("<?php\r\n"));
    EXPECT_TRUE(script.endsWith("\r\n?>"));
    EXPECT_EQ(script.count("\n"), script.count("\r\n"));
}

TEST_F(WrittenPage, AUtf8MarkIsKeptAndAUtf16PageIsWrittenInUtf8)
{
    ASSERT_EQ(Write("\xEF\xBB\xBF<head><meta charset=\"UTF-8\"></head><body>\xC3\xBC TAVO-WEBFORM</body>"),
              gui::WebformOutcome::Written);
    EXPECT_TRUE(
        Page().startsWith("\xEF\xBB\xBF<head><meta charset=\"utf-8\"></head><body>\xC3\xBC \r\n\r\n<!--"))
        << Page().left(80).toStdString();

    QFile::remove(form.backupPath);
    ASSERT_EQ(
        Write(Utf16Page(QStringLiteral("<html><head><meta content=\"text/html; charset=unicode\"></head>"
                                       "<body>\u00FC TAVO-WEBFORM</body></html>"))),
        gui::WebformOutcome::Written);
    EXPECT_TRUE(
        Page().startsWith("<html><head><meta content=\"text/html; charset=utf-8\"></head><body>\xC3\xBC "));
    EXPECT_TRUE(Page().contains("name=\"f16\""));

    // A marked page without a head whose bytes are not UTF-8 keeps its mark and every letter.
    QFile::remove(form.backupPath);
    ASSERT_EQ(Write("\xEF\xBB\xBF<p>\xFC TAVO-WEBFORM</p>"), gui::WebformOutcome::Written);
    EXPECT_TRUE(Page().startsWith("\xEF\xBB\xBF<p>\xC3\xBC ")) << Page().left(40).toStdString();
    EXPECT_FALSE(Page().contains("\xEF\xBF\xBD"));
}

TEST_F(WrittenPage, AnExistingBackupIsNeverReplacedAndThePageStaysAsItWas)
{
    WriteBytes(form.backupPath, "the first backup");
    const QByteArray original = "<head></head><body>TAVO-WEBFORM</body>";
    EXPECT_EQ(Write(original), gui::WebformOutcome::BackupFailed);
    EXPECT_EQ(ReadBytes(form.backupPath), "the first backup");
    EXPECT_EQ(Page(), original);
    // The script is written before the backup is tried, so it stands.
    EXPECT_TRUE(ReadBytes(form.scriptPath).endsWith("?>"));
}

TEST_F(WrittenPage, APageThatWouldGetNoFormIsLeftAloneAndNothingIsWritten)
{
    for (const QByteArray& page : {QByteArray("<head><Title>TAVO-WEBFORM</Title></head><body>Hello</body>"),
                                   QByteArray("<head></head><body>Hello</body>")}) {
        EXPECT_EQ(Write(page), gui::WebformOutcome::NoPlaceholder) << page.constData();
        EXPECT_EQ(Page(), page);
        EXPECT_FALSE(QFile::exists(form.backupPath));
        EXPECT_FALSE(QFile::exists(form.scriptPath));
    }
    QFile::remove(form.pagePath);
    EXPECT_EQ(gui::WriteWebform(form, list, SampleCredit()), gui::WebformOutcome::PageUnreadable);
    EXPECT_FALSE(QFile::exists(form.scriptPath));
}

TEST_F(WrittenPage, AWriteThatFailsLeavesThePageWholeAndNoBackupOfThisAttempt)
{
    // A page bigger than the script, on a disk that takes the script and the backup but not the page
    // that has grown by its form.
    const QByteArray original = "<head></head><body>" + QByteArray(4000, 'x') + " TAVO-WEBFORM</body>";
    WriteBytes(form.pagePath, original);
    gui::WebformOutcome outcome;
    {
        FileSizeLimit disk(original.size() + 100);
        outcome = gui::WriteWebform(form, list, SampleCredit());
    }
    EXPECT_EQ(outcome, gui::WebformOutcome::PageUnwritable);
    EXPECT_TRUE(Page() == original) << "the page was changed";
    EXPECT_FALSE(QFile::exists(form.backupPath));
    EXPECT_TRUE(ReadBytes(form.scriptPath).endsWith("?>"));
    // So Finish may simply be pressed again.
    EXPECT_EQ(gui::WriteWebform(form, list, SampleCredit()), gui::WebformOutcome::Written);
}

} // namespace
} // namespace calvetta::testing
