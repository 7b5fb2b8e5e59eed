// Message files: the drafts the editor saves and opens again, the templates the service fills and
// sends, and the heads the drafts lists show. A fault here loses a user's message or sends a
// member a broken one.
#include "platform/clock.h"
#include "storage/message_file.h"
#include "support/qt_print.h"
#include "support/temp_folder.h"

#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace calvetta::storage {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// UTF-16LE bytes of a text, without going through the code under test.
QByteArray Utf16Le(const QString& text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// A message file as another program might have written it: UTF-16LE with its mark, CR LF.
QByteArray MessageFile(const QStringList& lines)
{
    return QByteArray("\xFF\xFE") + Utf16Le(lines.join(U("\r\n")) + U("\r\n"));
}

const QDateTime kFixedMoment(QDate(2024, 3, 9), QTime(14, 5, 7));
constexpr char kFixedStamp[] = "20240309140507";

CTmsgMessage SampleDraft()
{
    CTmsgMessage message;
    message.m_strListId = U("7A3F00");
    message.m_strSubject = U("Grüße aus Köln – März");
    message.m_strListName = U("Freunde des Doms");
    message.m_strDescription = U("Frühjahr");
    message.m_strToForm = U("\"[F1] [F2]\" <[EMAIL]>");
    message.m_strUnsubscribe = U("<UNSUBEMAIL>");
    message.m_strText = U("Liebe [F1],\r\n\r\nZweite Zeile – ünïcödé €\n\n\nDrei Leerzeilen davor.\n");
    message.m_strHtml = U("<html><body>\n<p>Hallo [F1]</p>\n\n<img src=\"cid:logo\">\n</body></html>");
    message.m_nSourceMode = 1;
    message.AddAttachment(U("/home/ann/Programm März.pdf"), U("Programm März.pdf"), U("48213"));
    message.AddAttachment(U("/home/ann/plan.txt"), U("plan.txt"), U("17"));
    message.AddImage(U("/home/ann/logo.gif"), U("logo"), U("image/gif"), U("1024"), U("logo.gif"));
    return message;
}

TEST(MessageFile, SavedDraftLoadsBackWithEveryPartAndFreshImageIds)
{
    TempFolder folder;
    const QString path = folder.Path(U("4E2A1B.msg9"));
    CTmsgMessage saved = SampleDraft();
    ASSERT_TRUE(saved.Save(path));
    EXPECT_EQ(saved.m_strText, U("Liebe [F1],\n\nZweite Zeile – ünïcödé €\n\n\nDrei Leerzeilen davor.\n"))
        << "Save takes the carriage returns out of the members themselves";

    const Clock::Override clock(kFixedMoment);
    CTmsgMessage loaded;
    ASSERT_TRUE(loaded.Load(path));
    EXPECT_EQ(loaded.m_strFileName, U("4E2A1B.msg9"));
    EXPECT_EQ(loaded.m_strListId, saved.m_strListId);
    EXPECT_EQ(loaded.m_strSubject, saved.m_strSubject);
    EXPECT_EQ(loaded.m_strListName, saved.m_strListName);
    EXPECT_EQ(loaded.m_strDescription, saved.m_strDescription);
    EXPECT_EQ(loaded.m_strToForm, saved.m_strToForm);
    EXPECT_EQ(loaded.m_strUnsubscribe, saved.m_strUnsubscribe);
    EXPECT_EQ(loaded.m_nSourceMode, 1);
    // Blank lines inside a body stay; the end of a body loses its white space.
    EXPECT_EQ(loaded.m_strText, U("Liebe [F1],\n\nZweite Zeile – ünïcödé €\n\n\nDrei Leerzeilen davor."));
    const QString id = U(kFixedStamp) + U(".001");
    EXPECT_EQ(loaded.m_strHtml,
              U("<html><body>\n<p>Hallo [F1]</p>\n\n<img src=\"cid:") + id + U("\">\n</body></html>"));
    EXPECT_EQ(loaded.m_arrFilePath, saved.m_arrFilePath);
    EXPECT_EQ(loaded.m_arrFileName, saved.m_arrFileName);
    EXPECT_EQ(loaded.m_arrFileSize, saved.m_arrFileSize);
    EXPECT_EQ(loaded.m_arrCidPath, saved.m_arrCidPath);
    EXPECT_EQ(loaded.m_arrCidId, QStringList{id});
    EXPECT_EQ(loaded.m_arrCidType, saved.m_arrCidType);
    EXPECT_EQ(loaded.m_arrCidSize, saved.m_arrCidSize);
    EXPECT_EQ(loaded.m_arrCidSource, saved.m_arrCidPath) << "a loaded image's source is its path";

    // Read as written, the bodies come back exactly, indentation and final line break included.
    CTmsgMessage indented = SampleDraft();
    indented.m_strText = U("  eingerückt\n\tmit Tab\n\n");
    indented.m_nSourceMode = 0;
    ASSERT_TRUE(indented.Save(path));
    CTmsgMessage exact;
    ASSERT_TRUE(exact.Load(path, MessageLoadRules::AsWritten()));
    EXPECT_EQ(exact.m_strText, indented.m_strText);
    EXPECT_EQ(exact.m_strHtml, indented.m_strHtml);
    EXPECT_EQ(exact.m_nSourceMode, 0);
    EXPECT_EQ(exact.m_arrCidId, QStringList{U("logo")});
}

TEST(MessageFile, SavedBytesAreUtf16WithMarkCrLfAndEveryMarker)
{
    TempFolder folder;
    const QString path = folder.Path(U("small.msg9"));
    CTmsgMessage message;
    message.m_strListId = U("DEFAULT");
    message.m_strSubject = U("Hi ü");
    message.m_strListName = U("DEFAULT");
    message.m_strToForm = U("<[EMAIL]>");
    message.m_strText = U("a\nb");
    message.AddImage(U("/i.png"), U("x"), U("image/png"), U("3"));
    ASSERT_TRUE(message.Save(path));

    const QByteArray expected = QByteArray("\xFF\xFE", 2) + Utf16Le(U("// Calvetta\r\n"
                                                                      "<<<__TAVO__INFO__PART__>>>\r\n"
                                                                      "DEFAULT\r\nHi ü\r\nDEFAULT\r\n\r\n"
                                                                      "<[EMAIL]>\r\n\r\n"
                                                                      "<<<__TAVO__TEXT__PART__>>>\r\n"
                                                                      "a\r\nb\r\n"
                                                                      "<<<__TAVO__HTML__PART__>>>\r\n"
                                                                      "\r\n"
                                                                      "<<<__TAVO__FILE__PART__>>>\r\n"
                                                                      "<<<__TAVO__CID__PART__>>>\r\n"
                                                                      "/i.png\r\nx\r\nimage/png\r\n3\r\n"));
    EXPECT_EQ(ReadBytes(path), expected);
}

TEST(MessageFile, HtmlWhoseBodyShowsNothingIsSavedEmpty)
{
    struct Case
    {
        const char* html;
        bool emptied;
    };
    const Case cases[] = {
        {"<html><body><p>&nbsp;</p></body></html>", true},
        {"<HTML><BODY>\n  <P>&NBSP;</P>\n<BR></BODY></HTML>", true},
        {"<body><br/><pre></pre>   </body>", true},
        {"<body></body>", true},
        {"<body style=\"color: red\"><p>&nbsp;</p></body>", false}, // a body tag with attributes
        {"<body><p>Hi</p></body>", false},
        {"</body><body>", false},
        {"<p>no body tag</p>", false},
    };
    TempFolder folder;
    const QString path = folder.Path(U("m.msg9"));
    for (const Case& c : cases) {
        CTmsgMessage message;
        message.m_strHtml = U(c.html);
        ASSERT_TRUE(message.Save(path));
        EXPECT_EQ(message.m_strHtml.isEmpty(), c.emptied) << c.html;
        CTmsgMessage loaded;
        ASSERT_TRUE(loaded.Load(path));
        EXPECT_EQ(loaded.m_strHtml.isEmpty(), c.emptied) << c.html;
    }
}

TEST(MessageFile, ReaderTrimsLinesAndDefaultsTheToFormAndTheSwitch)
{
    TempFolder folder;
    const QString path = folder.Path(U("response.msg9"));
    WriteBytes(path, MessageFile({U("// Calvetta"),
                                  U("// a comment the editor never wrote"),
                                  U("  <<<__TAVO__INFO__PART__>>>  "),
                                  U("  DEFAULT "),
                                  U("\tWelcome\t"),
                                  U("DEFAULT"),
                                  U(""),
                                  U("   "),
                                  U("<unsubemail>"),
                                  U("<<<__TAVO__TEXT__PART__>>>"),
                                  U("    indented"),
                                  U(""),
                                  U("  second  "),
                                  U(""),
                                  U("   "),
                                  U("<<<__TAVO__HTML__PART__>>>"),
                                  U("  <!-- TAVOSOURCEMODE -->  "),
                                  U("  <p>x</p>"),
                                  U(""),
                                  U("<<<__TAVO__FILE__PART__>>>"),
                                  U("<<<__TAVO__CID__PART__>>>")}));

    CTmsgMessage message;
    ASSERT_TRUE(message.Load(path));
    EXPECT_EQ(message.m_strListId, U("DEFAULT"));
    EXPECT_EQ(message.m_strSubject, U("Welcome"));
    EXPECT_EQ(message.m_strToForm, U("\" \" <[EMAIL]>"));
    EXPECT_EQ(message.m_strUnsubscribe, QString());
    EXPECT_EQ(message.m_strText, U("indented\n\nsecond"));
    EXPECT_EQ(message.m_strHtml, U("<p>x</p>"));
    EXPECT_EQ(message.m_nSourceMode, 1);

    // The editor's drafts list does not default the To form: a head without one is not listed.
    EXPECT_FALSE(message.ReadInfo(path));
    EXPECT_EQ(message.m_strToForm, QString());

    // Without the rules, the file comes as written.
    ASSERT_TRUE(message.Load(path, MessageLoadRules::AsWritten()));
    EXPECT_EQ(message.m_strSubject, U("\tWelcome\t"));
    EXPECT_EQ(message.m_strToForm, U("   "));
    EXPECT_EQ(message.m_strUnsubscribe, U("<unsubemail>"));
    EXPECT_EQ(message.m_strText, U("    indented\n\n  second  \n\n   "));
}

TEST(MessageFile, OnlyTheExactSwitchAsksForAListUnsubscribeHeader)
{
    const std::pair<const char*, const char*> cases[] = {
        {"<UNSUBEMAIL>", "<UNSUBEMAIL>"},
        {"  <UNSUBEMAIL>  ", "<UNSUBEMAIL>"},
        {"<unsubemail>", ""},
        {"<UNSUBEMAIL>x", ""},
        {"1", ""},
        {"", ""},
    };
    TempFolder folder;
    const QString path = folder.Path(U("m.msg9"));
    for (const auto& [line, expected] : cases) {
        WriteBytes(path, MessageFile({U("<<<__TAVO__INFO__PART__>>>"), U("L"), U("S"), U("N"), U("D"),
                                      U("<[EMAIL]>"), U(line), U("<<<__TAVO__TEXT__PART__>>>")}));
        CTmsgMessage loaded, head;
        ASSERT_TRUE(loaded.Load(path));
        EXPECT_TRUE(head.ReadInfo(path)) << line;
        EXPECT_EQ(loaded.m_strUnsubscribe, U(expected)) << line;
        EXPECT_EQ(head.m_strUnsubscribe, U(expected)) << line;
    }
}

// Images are renamed on every load; a reference must follow its own image and no other.
TEST(MessageFile, ContentIdsAreRenamedInWholeReferencesOnly)
{
    const QString stamp = U(kFixedStamp);
    const auto fresh = [&](int n) { return U("cid:") + stamp + U(".00") + QString::number(n); };
    TempFolder folder;
    const QString path = folder.Path(U("images.msg9"));
    WriteBytes(
        path,
        MessageFile({U("<<<__TAVO__INFO__PART__>>>"),
                     U("L"),
                     U("S"),
                     U("N"),
                     U("D"),
                     U("<[EMAIL]>"),
                     U(""),
                     U("<<<__TAVO__TEXT__PART__>>>"),
                     U("text keeps cid:abc"),
                     U("<<<__TAVO__HTML__PART__>>>"),
                     U("<img src=\"cid:abc\"><img src='cid:abc1'><img src=cid:abc>"),
                     U("<div style=\"background: url(cid:img.png@01D2)\">cid:abcd cid:abc.png cid:abc</div>"),
                     U("<<<__TAVO__FILE__PART__>>>"),
                     U("<<<__TAVO__CID__PART__>>>"),
                     U("/a.gif"),
                     U("abc"),
                     U("image/gif"),
                     U("1"),
                     U("/b.gif"),
                     U("abc1"),
                     U("image/gif"),
                     U("2"),
                     U("/c.png"),
                     U("img.png@01D2"),
                     U("image/png"),
                     U("3")}));

    const Clock::Override clock(kFixedMoment);
    CTmsgMessage message;
    ASSERT_TRUE(message.Load(path));
    EXPECT_EQ(message.m_arrCidId, QStringList({stamp + U(".001"), stamp + U(".002"), stamp + U(".003")}));
    EXPECT_EQ(message.m_strHtml, U("<img src=\"") + fresh(1) + U("\"><img src='") + fresh(2) +
                                     U("'><img src=") + fresh(1) + U(">\n<div style=\"background: url(") +
                                     fresh(3) + U(")\">cid:abcd cid:abc.png ") + fresh(1) + U("</div>"));
    EXPECT_EQ(message.m_strText, U("text keeps cid:abc"));

    // Loading again within the same second gives the same ids back, each to its own image, even when
    // the saved order made an old id equal to another image's new one.
    std::swap(message.m_arrCidPath[0], message.m_arrCidPath[1]);
    std::swap(message.m_arrCidId[0], message.m_arrCidId[1]);
    ASSERT_TRUE(message.Save(path));
    CTmsgMessage again;
    ASSERT_TRUE(again.Load(path));
    EXPECT_EQ(again.m_arrCidPath, QStringList({U("/b.gif"), U("/a.gif"), U("/c.png")}));
    EXPECT_EQ(again.m_strHtml, U("<img src=\"") + fresh(2) + U("\"><img src='") + fresh(1) +
                                   U("'><img src=") + fresh(2) + U(">\n<div style=\"background: url(") +
                                   fresh(3) + U(")\">cid:abcd cid:abc.png ") + fresh(2) + U("</div>"));
}

TEST(MessageFile, LongLinesAreReadWhole)
{
    const QString padding(5000, QLatin1Char('x'));
    CTmsgMessage message;
    message.m_strListId = U("L");
    message.m_strListName = U("N");
    message.m_strToForm = U("<[EMAIL]>");
    message.m_strSubject = U("S") + padding;
    message.m_strText = padding + U(" end");
    message.m_strHtml = U("<p>") + padding + U("<img src=\"cid:pic\"></p>");
    message.AddImage(U("/p.png"), U("pic"), U("image/png"), U("9"));
    TempFolder folder;
    const QString path = folder.Path(U("long.msg9"));
    ASSERT_TRUE(message.Save(path));

    const Clock::Override clock(kFixedMoment);
    CTmsgMessage loaded;
    ASSERT_TRUE(loaded.Load(path));
    EXPECT_EQ(loaded.m_strSubject, message.m_strSubject);
    EXPECT_EQ(loaded.m_strText, message.m_strText);
    EXPECT_EQ(loaded.m_strHtml,
              U("<p>") + padding + U("<img src=\"cid:") + U(kFixedStamp) + U(".001\"></p>"));
    EXPECT_TRUE(loaded.ReadInfo(path));
    EXPECT_EQ(loaded.m_strSubject, message.m_strSubject);
}

// A file size limit makes the write fail part way, as a full disk or a crash would.
TEST(MessageFile, FailedSaveLeavesTheOldFile)
{
    TempFolder folder;
    const QString path = folder.Path(U("draft.msg9"));
    CTmsgMessage message = SampleDraft();
    ASSERT_TRUE(message.Save(path));
    const QByteArray before = ReadBytes(path);

    message.m_strHtml = QString(100000, QLatin1Char('y'));
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = message.Save(path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{U("draft.msg9")})
        << "no half-written file is left beside it";
}

TEST(MessageFile, BrokenFilesLoadWithoutHarm)
{
    const QStringList head{
        U("<<<__TAVO__INFO__PART__>>>"), U("L"), U("S"), U("N"), U("D"), U("<[EMAIL]>"), U("")};
    const QStringList bodies{U("<<<__TAVO__TEXT__PART__>>>"), U("t"), U("<<<__TAVO__HTML__PART__>>>"), U("h"),
                             U("<<<__TAVO__FILE__PART__>>>")};
    struct Case
    {
        const char* what;
        QByteArray bytes;
        const char* subject;
        const char* text;
        qsizetype attachments;
        qsizetype images;
    };
    const Case cases[] = {
        {"empty file", QByteArray(), "", "", 0, 0},
        {"mark alone", QByteArray("\xFF\xFE"), "", "", 0, 0},
        {"junk bytes", QByteArray("\xFF\xFE\x00\xD8\x01\x00\xFF\xFF\x00\x00zz\x01", 13), "", "", 0, 0},
        {"no mark is UTF-16LE", Utf16Le((head + bodies).join(U("\r\n"))), "S", "t", 0, 0},
        {"UTF-8 with its mark", QByteArray("\xEF\xBB\xBF") + (head + bodies).join(U("\n")).toUtf8(), "S", "t",
         0, 0},
        {"odd last byte", MessageFile(head + bodies) + 'x', "S", "t", 0, 0},
        {"no info marker", MessageFile(head.mid(1) + bodies), "", "t", 0, 0},
        {"info marker only", MessageFile({head[0]}), "", "", 0, 0},
        {"no text marker", MessageFile(head + QStringList{U("t")}), "S", "", 0, 0},
        {"no html marker",
         MessageFile(head + QStringList{U("<<<__TAVO__TEXT__PART__>>>"), U("t"), U("more")}), "S", "t\nmore",
         0, 0},
        {"no cid marker", MessageFile(head + bodies + QStringList{U("/f"), U("f"), U("1"), U("/g"), U("g")}),
         "S", "t", 1, 0},
        {"attachment cut by the cid marker",
         MessageFile(
             head + bodies +
             QStringList{U("/f"), U("<<<__TAVO__CID__PART__>>>"), U("/i"), U("i"), U("image/gif"), U("1")}),
         "S", "t", 0, 1},
        {"records with empty lines",
         MessageFile(head + bodies +
                     QStringList{U("/f"), U(""), U("1"), U("<<<__TAVO__CID__PART__>>>"), U("/i"), U("i"),
                                 U(""), U("1"), U("/j"), U("j"), U("image/gif"), U("2")}),
         "S", "t", 0, 1},
        {"last image without a line break",
         QByteArray("\xFF\xFE") +
             Utf16Le((head + bodies +
                      QStringList{U("<<<__TAVO__CID__PART__>>>"), U("/i"), U("i"), U("image/gif"), U("1")})
                         .join(U("\r\n"))),
         "S", "t", 0, 0},
    };
    TempFolder folder;
    const QString path = folder.Path(U("broken.msg9"));
    for (const Case& c : cases) {
        WriteBytes(path, c.bytes);
        CTmsgMessage message;
        ASSERT_TRUE(message.Load(path)) << c.what;
        EXPECT_EQ(message.m_strSubject, U(c.subject)) << c.what;
        EXPECT_EQ(message.m_strText, U(c.text)) << c.what;
        EXPECT_FALSE(message.m_strToForm.isEmpty()) << c.what;
        EXPECT_EQ(message.m_arrFilePath.size(), c.attachments) << c.what;
        EXPECT_EQ(message.m_arrFileName.size(), c.attachments) << c.what;
        EXPECT_EQ(message.m_arrCidPath.size(), c.images) << c.what;
        EXPECT_EQ(message.m_arrCidSource.size(), c.images) << c.what;
        message.ReadInfo(path);
    }

    CTmsgMessage kept = SampleDraft();
    EXPECT_FALSE(kept.Load(folder.Path(U("missing.msg9"))));
    EXPECT_FALSE(kept.ReadInfo(folder.Path(U("missing.msg9"))));
    EXPECT_EQ(kept.m_strSubject, SampleDraft().m_strSubject) << "a failed load leaves the object alone";
}

TEST(MessageFile, HeadIsCompleteOnlyWithListIdListNameToFormAndALineBreak)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
        bool six;
        bool five;
    };
    const QString comment = U("// ") + QString(20000, QLatin1Char('c')); // beyond the first read
    const auto head = [](const char* id, const char* name, const char* to) {
        return QStringList{U("<<<__TAVO__INFO__PART__>>>"), U(id), U("S"), U(name), U("D"), U(to), U("")};
    };
    const Case cases[] = {
        {"complete", MessageFile(head("L", "N", "<[EMAIL]>")), true, true},
        {"after a long comment", MessageFile(QStringList{comment} + head("L", "N", "<[EMAIL]>")), true, true},
        {"no list id", MessageFile(head("", "N", "<[EMAIL]>")), false, false},
        {"no list name", MessageFile(head("L", "", "<[EMAIL]>")), false, false},
        {"no To form", MessageFile(head("L", "N", "")), false, false},
        {"ends after the fifth line",
         QByteArray("\xFF\xFE") + Utf16Le(head("L", "N", "<[EMAIL]>").mid(0, 6).join(U("\r\n")) + U("\r\n")),
         false, true},
        {"ends in the fifth line",
         QByteArray("\xFF\xFE") + Utf16Le(head("L", "N", "<[EMAIL]>").mid(0, 6).join(U("\r\n"))), false,
         false},
        {"no info marker", MessageFile(head("L", "N", "<[EMAIL]>").mid(1)), false, false},
    };
    TempFolder folder;
    const QString path = folder.Path(U("head.msg9"));
    for (const Case& c : cases) {
        WriteBytes(path, c.bytes);
        CTmsgMessage message;
        EXPECT_EQ(message.ReadInfo(path), c.six) << c.what;
        EXPECT_EQ(message.ReadInfo(path, CTmsgMessage::InfoLines::Five), c.five) << c.what;
    }
}

// The default messages that the build puts into the program folder, and the placeholders that
// their senders fill. A placeholder outside its sender's table would reach a member as written.
class DefaultMessages : public ::testing::Test
{
protected:
    static QDir DefaultFolder()
    {
        const QString bin = qEnvironmentVariable("CALVETTA_BIN");
        if (bin.isEmpty())
            ADD_FAILURE() << "CALVETTA_BIN does not name the program folder";
        return QDir(bin + U("/default"));
    }

    static std::set<QString> PlaceholdersIn(const QString& text)
    {
        static const QRegularExpression pattern(U("##[A-Z_]+##|\\[[A-Za-z_0-9]+\\]"));
        std::set<QString> found;
        for (const auto& match : pattern.globalMatch(text))
            found.insert(match.captured());
        return found;
    }

    static std::set<QString> Set(const char* words)
    {
        std::set<QString> set;
        for (const QString& word : U(words).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            set.insert(word);
        return set;
    }
};

TEST_F(DefaultMessages, EachLoadsAndUsesOnlyThePlaceholdersItsSenderFills)
{
    const char* response = "##SUPPORTEMAIL## ##LISTEMAIL## ##LISTNAME## ##LIST## ##ADDTAG## ##SUBSCRIBETAG## "
                           "##REMOVETAG## ##RID## [EMAIL] [Email]";
    const std::string confirmRequest = std::string(response) + " ##ID##";
    const char* instruction = "##CLIENT## ##LISTNAME## ##CLIENTEMAIL## ##PWSEND## ##PWTEST## ##PWTESTDATA## "
                              "##SUPPORTEMAIL## ##LIST## ##LISTEMAIL## ##RID##";
    const std::string instructionText = std::string(instruction) + " ##FIELDSTEXT##";
    const std::string instructionHtml = std::string(instruction) + " ##FIELDSHTML##";
    const char* confirmation = "##LISTNAME## ##LIST## ##SUBJECT## ##CLIENT## ##SUPPORTEMAIL## ##RID##";
    const char* report =
        "##CLIENT## ##LISTNAME## ##CLIENTEMAIL## ##SUPPORTEMAIL## ##RID## ##LIST## ##LISTEMAIL## "
        "##SUBJECT## ##DESC## ##TOTAL## ##PROCTOTAL## ##DELIVERED## ##UNSENT## ##PROCERROR## "
        "##DATE## ##TIME## ##START_DATE## ##START_TIME## ##END_DATE## ##END_TIME## ##DURATION##";
    const std::string reportHtml = std::string(report) + " ##PWTESTDATA##";
    struct Expected
    {
        const char* subjectAndText;
        std::string html;
    };
    const std::map<QString, Expected> files = {
        {U("subscribe.msg9"), {response, response}},
        {U("remove.msg9"), {response, response}},
        {U("error.msg9"), {response, response}},
        {U("subscribedopt.msg9"), {confirmRequest.c_str(), confirmRequest}},
        {U("initclient.msg9"), {instructionText.c_str(), instructionHtml}},
        {U("confirmation.msg9"), {confirmation, confirmation}},
        {U("report.msg9"), {report, reportHtml}},
    };

    const QDir folder = DefaultFolder();
    EXPECT_EQ(
        folder.entryList(QDir::Files, QDir::Name),
        QStringList({U("confirmation.msg9"), U("error.msg9"), U("initclient.msg9"), U("remove.msg9"),
                     U("report.msg9"), U("report9.html"), U("subscribe.msg9"), U("subscribedopt.msg9")}));
    for (const auto& [name, expected] : files) {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(ReadBytes(path).startsWith("\xFF\xFE")) << qPrintable(name);
        CTmsgMessage message;
        ASSERT_TRUE(message.Load(path)) << qPrintable(name);
        EXPECT_TRUE(CTmsgMessage().ReadInfo(path)) << qPrintable(name);
        EXPECT_EQ(message.m_strListId, U("DEFAULT")) << qPrintable(name);
        EXPECT_EQ(message.m_strListName, U("DEFAULT")) << qPrintable(name);
        EXPECT_FALSE(message.m_strSubject.isEmpty() || message.m_strText.isEmpty() ||
                     message.m_strHtml.isEmpty())
            << qPrintable(name);
        EXPECT_EQ(message.m_nSourceMode, 0) << qPrintable(name);

        const std::set<QString> allowed = Set(expected.subjectAndText);
        const std::set<QString> allowedHtml = Set(expected.html.c_str());
        for (const QString& used : PlaceholdersIn(message.m_strSubject + message.m_strText))
            EXPECT_TRUE(allowed.count(used))
                << qPrintable(name) << " subject or text uses " << qPrintable(used);
        for (const QString& used : PlaceholdersIn(message.m_strHtml))
            EXPECT_TRUE(allowedHtml.count(used)) << qPrintable(name) << " HTML uses " << qPrintable(used);
    }

    // A plain reply to the confirmation request keeps the subject, and so confirms.
    CTmsgMessage request;
    ASSERT_TRUE(request.Load(folder.filePath(U("subscribedopt.msg9"))));
    EXPECT_TRUE(request.m_strSubject.contains(U("##ID##")));
}

TEST_F(DefaultMessages, ReportPageUsesOnlyThePlaceholdersTheMainProgramFills)
{
    const auto allowed =
        Set("##LISTNAME## ##SEND_MODE## ##SUBJECT## ##DESC## ##TOTAL## ##DELIVERED## "
            "##DELIVEREDPRC## ##DELIVEREDPRCDET## ##UNSENTPRC## ##UNSENTPRCDET## ##UNSENT## "
            "##PROCTOTAL## ##PROCERROR## ##DATE## ##TIME## ##START_DATE## ##START_TIME## "
            "##END_DATE## ##END_TIME## ##DURATION## ##CLIENT_NAME## ##CLIENT_EMAIL## ##CLIENT_DESC##");
    const QByteArray bytes = ReadBytes(DefaultFolder().filePath(U("report9.html")));
    // The page is UTF-8, and the main program drops a first character that is not "<".
    ASSERT_TRUE(bytes.startsWith("<")) << "missing or not starting with a tag";
    const QString page = QString::fromUtf8(bytes);
    EXPECT_EQ(page.toUtf8(), bytes) << "not UTF-8";
    const auto used = PlaceholdersIn(page);
    for (const QString& placeholder : used)
        EXPECT_TRUE(allowed.count(placeholder)) << "report9.html uses " << qPrintable(placeholder);
    EXPECT_TRUE(used.count(U("##DELIVERED##")) && used.count(U("##SUBJECT##")));
}

} // namespace
} // namespace calvetta::storage
