// The language texts: a damaged or hostile language file must never crash a program or make it show
// an address that is not ours, and what the build writes must read back exactly.
#include "platform/text_file.h"
#include "storage/language.h"
#include "storage/language_file_rules.h"
#include "support/build_paths.h"
#include "support/temp_folder.h"
#include "texts/storage_texts.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <stdexcept>

#include <QDir>
#include <QProcess>

namespace calvetta::storage {
namespace {

using testing::TempFolder;

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

std::unique_ptr<LanguageTexts> LoadFile(const QString& path, bool* loaded = nullptr)
{
    auto table = std::make_unique<LanguageTexts>();
    const bool ok = LoadLanguageFile(*table, path);
    if (loaded)
        *loaded = ok;
    return table;
}

std::unique_ptr<LanguageTexts> LoadLines(const TempFolder& folder, const QStringList& lines)
{
    const QString path = folder.Path(QStringLiteral("texts.txt"));
    EXPECT_TRUE(WriteTextLines(path, lines));
    return LoadFile(path);
}

int FilledSlots(const LanguageTexts& table)
{
    int filled = 0;
    for (int slot = 0; slot < kLanguageSlots; ++slot)
        filled += table.At(slot).isEmpty() ? 0 : 1;
    return filled;
}

TEST(LanguageFile, ReadsEntriesAsWritten)
{
    constexpr int kNowhere = -1; // the line must fill no slot at all
    const QString longText(3000, QLatin1Char('x'));
    const struct
    {
        QString line;
        int slot;
        QString text; // what the slot holds afterwards
    } cases[] = {
        {U("0012=twelve"), 12, U("twelve")},
        {U("4999=the last slot"), 4999, U("the last slot")},
        {U("0001=") + longText, 1, longText}, // one line, however long
        {U("  0014=  blanks after = stay   "), 14, U("  blanks after = stay")},
        {U("0015=two\\nlines"), 15, U("two\nlines")},
        {U("0016=say \\\"hi\\\""), 16, U("say \"hi\"")},
        {U("0017=C:\\\\folder"), 17, U("C:\\folder")},
        {U("0018=a\\\\nb"), 18, U("a\\\nb")}, // \n is replaced first, then \\ .
        {U("abcd=no number reads as 0"), 0, U("no number reads as 0")},
        {U("+020=signed"), 20, U("signed")},
        {U("0013="), 13, {}},          // no text
        {U("13=too short"), 13, {}},   // "=" not fifth
        {U("00021=too long"), 21, {}}, // "=" not fifth either
        {U("//0022=comment"), 22, {}},
        {U("// 0023=comment"), 23, {}},
        {U("-001=negative"), kNowhere, {}},
        {U("5000=beyond the table"), kNowhere, {}},
        // The address guard: only our own hosts may appear in a text.
        {U("0030=Visit www.elsewhere.org"), 30, U(kDamagedUrlText)},
        {U("0031=http://elsewhere.net/x"), 31, U(kDamagedUrlText)},
        {U("0032=mail@shop.com"), 32, U(kDamagedUrlText)},
        {U("0033=Help: https://www.calvetta.org/help"), 33, U("Help: https://www.calvetta.org/help")},
        {U("0034=Get it at www.brenik.net, not at www.other.org"), 34,
         U("Get it at www.brenik.net, not at www.other.org")},
        {U("0035=for example info@example.com"), 35, U("for example info@example.com")},
        {U("0036=https://duckduckgo.com/?q=%s"), 36, U("https://duckduckgo.com/?q=%s")},
        {U("0037=WWW.ELSEWHERE.ORG"), 37, U("WWW.ELSEWHERE.ORG")}, // the guard looks for lower case only
    };
    TempFolder folder;
    QStringList lines;
    for (const auto& c : cases)
        lines << c.line;
    const auto table = LoadLines(folder, lines);
    int filled = 0;
    for (const auto& c : cases) {
        if (c.slot != kNowhere) {
            EXPECT_EQ(table->At(c.slot), c.text) << c.line.left(60).toStdString();
        }
        filled += c.text.isEmpty() ? 0 : 1;
    }
    EXPECT_EQ(FilledSlots(*table), filled);
}

TEST(LanguageFile, EachLoadStartsFromAnEmptyTable)
{
    TempFolder folder;
    auto table = std::make_unique<LanguageTexts>();
    const QString first = folder.Path(QStringLiteral("first.txt")),
                  second = folder.Path(QStringLiteral("second.txt"));
    ASSERT_TRUE(WriteTextLines(first, {U("0001=one"), U("0002=two")}));
    ASSERT_TRUE(WriteTextLines(second, {U("0001=early"), U("0001=late")}));

    ASSERT_TRUE(table->Load(first));
    ASSERT_TRUE(table->Load(second));
    EXPECT_EQ(table->At(1), U("late"));
    EXPECT_EQ(table->At(2), QString());

    EXPECT_FALSE(table->Load(folder.Path(QStringLiteral("missing.txt"))));
    EXPECT_EQ(FilledSlots(*table), 0);
}

TEST(LanguageFile, SlotsOutsideTheTableAreABug)
{
    LanguageTexts& table = LanguageStrings();
    EXPECT_EQ(&table, &LanguageStrings());
    EXPECT_THROW(table.At(kLanguageSlots), std::invalid_argument);
    EXPECT_THROW(table.At(-1), std::invalid_argument);
    EXPECT_THROW(table.Set(kLanguageSlots, U("x")), std::invalid_argument);
    EXPECT_NO_THROW(table.At(kLanguageSlots - 1));
}

TEST(LanguageFile, BrokenFilesGiveAnOrderlyTable)
{
    std::mt19937 random(1106);
    QByteArray junk(64 * 1024, '\0');
    for (char& byte : junk)
        byte = char(random());
    const QByteArray wellFormed = EncodeTextFile(U("0007=seven\r\n0008=eight\r\n"));
    QByteArray bigEndian("\xFE\xFF", 2);
    for (qsizetype i = 2; i + 1 < wellFormed.size(); i += 2)
        bigEndian.append(wellFormed[i + 1]).append(wellFormed[i]);
    const struct
    {
        const char* what;
        QByteArray bytes;
        int filledSlots;
    } cases[] = {
        {"binary junk", junk, -1},
        {"UTF-16 without its mark", wellFormed.mid(2), 0},
        {"UTF-16 big-endian", bigEndian, 0},
        {"cut off in mid-character", wellFormed.left(wellFormed.size() - 3), 2},
        {"only the mark", wellFormed.left(2), 0},
        {"empty", QByteArray(), 0},
        {"UTF-8 with its mark",
         QByteArray("\xEF\xBB\xBF"
                    "0007=sieben\n0008=acht"),
         2},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        const QString path = folder.Path(QStringLiteral("broken.txt"));
        testing::WriteBytes(path, c.bytes);
        bool loaded = false;
        const auto table = LoadFile(path, &loaded);
        EXPECT_TRUE(loaded) << c.what;
        if (c.filledSlots >= 0) {
            EXPECT_EQ(FilledSlots(*table), c.filledSlots) << c.what;
        }
    }

    bool loaded = true;
    LoadFile(folder.Path(), &loaded); // a folder, not a file
    EXPECT_FALSE(loaded);
}

TEST(FormatText, FillsPlaceholdersLikePrintf)
{
    const struct
    {
        const char* pattern;
        QStringList arguments;
        const char* expected;
    } cases[] = {
        {"The list \"%s\" has %d members.", {U("News"), U("12")}, "The list \"News\" has 12 members."},
        {"%0.2d:%0.2d <%s>", {U("7"), U("5"), U("Calvetta")}, "07:05 <Calvetta>"},
        {"[%5s|%-5s]", {U("ab"), U("cd")}, "[   ab|cd   ]"},
        {"%.2s", {U("abcdef")}, "ab"},
        {"%x %X %#x", {U("255"), U("255"), U("255")}, "ff FF 0xff"},
        {"%05d %+d % d", {U("-42"), U("5"), U("5")}, "-0042 +5  5"},
        {"%ld %lu %ls %I64d %hs", {U("1"), U("2"), U("three"), U("4"), U("five")}, "1 2 three 4 five"},
        {"%c%c", {U("xyz"), U("")}, "x"},
        {"%d messages", {U("some")}, "some messages"}, // not a number: shown as it is
        {"100%% done", {}, "100% done"},
        {"%s", {U("%s %d %n")}, "%s %d %n"}, // an argument is never read as a pattern
        {"", {U("unused")}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatText(U(c.pattern), c.arguments), U(c.expected)) << c.pattern;
}

TEST(FormatText, SurvivesPatternsThatWouldCrashPrintf)
{
    const struct
    {
        const char* pattern;
        QStringList arguments;
        QString expected;
    } cases[] = {
        {"%s%s%s", {U("one")}, U("one")}, // placeholders without arguments become empty
        {"%s", {U("a"), U("b")}, U("a")}, // arguments without placeholders are dropped
        {"%", {}, U("%")},
        {"50%", {U("x")}, U("50%")},
        {"50% off", {U("x")}, U("50% off")},
        {"%n%p%*d", {U("1"), U("2")}, U("%n%p%*d")},
        {"%-", {}, U("%-")},
        {"%99999d", {U("1")}, QString(language_file::kWidestField - 1, QLatin1Char(' ')) + U("1")},
        {"%.99999999999999999999s", {U("abc")}, U("abc")},
        {"%0999999999999999999999d",
         {U("-1")},
         U("-") + QString(language_file::kWidestField - 2, QLatin1Char('0')) + U("1")},
        {"%d", {U("99999999999999999999999")}, U("99999999999999999999999")},
        {"%d", {U("-9223372036854775808")}, U("-9223372036854775808")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatText(U(c.pattern), c.arguments), c.expected) << c.pattern;

    // Whatever a damaged file holds: no crash, and no field wider than the bound.
    std::mt19937 random(106);
    const QString pieces = U("%%%sdiuxXcCSlhI64.-+ #0123456789*np");
    std::uniform_int_distribution<qsizetype> piece(0, pieces.size() - 1);
    for (int round = 0; round < 20000; ++round) {
        QString pattern;
        for (int i = int(random() % 24); i > 0; --i)
            pattern += pieces[piece(random)];
        QStringList arguments;
        for (int i = int(random() % 4); i > 0; --i)
            arguments << QString::number(qint64(random()) - 2147483648LL);
        const QString formatted = FormatText(pattern, arguments);
        ASSERT_LE(formatted.size(), pattern.size() * (language_file::kWidestField + 24))
            << pattern.toStdString();
    }
}

TEST(FormatText, NamedTextsFormatFromTheTable)
{
    auto table = std::make_unique<LanguageTexts>();
    table->Set(int(Text::ListDeactivated), U("The list \"%s\" has been deactivated."));
    EXPECT_EQ(table->Format(Text::ListDeactivated, {U("News")}),
              U("The list \"News\" has been deactivated."));
    EXPECT_EQ((*table)[Text::SharedMailboxAddress], QString());
}

// The language files that the build made from resources/texts.
class BuiltLanguageFiles : public ::testing::Test
{
protected:
    static QString BinFolder() { return testing::BuiltProgramFolder(); }
};

TEST_F(BuiltLanguageFiles, HoldEveryNamedTextWithItsPlaceholders)
{
    const QDir bin(BinFolder());
    bool englishLoaded = false, germanLoaded = false;
    const auto english = LoadFile(bin.filePath(QStringLiteral("english.txt")), &englishLoaded);
    const auto german = LoadFile(bin.filePath(QStringLiteral("deutsch.txt")), &germanLoaded);
    ASSERT_TRUE(englishLoaded && germanLoaded) << bin.path().toStdString();

    for (const Text text : kAllTexts) {
        const QString& en = (*english)[text];
        const QString& de = (*german)[text];
        EXPECT_FALSE(en.isEmpty() || de.isEmpty()) << "text " << int(text);
        EXPECT_NE(en, U(kDamagedUrlText)) << "text " << int(text);
        EXPECT_NE(de, U(kDamagedUrlText)) << "text " << int(text);
        EXPECT_EQ(language_file::Placeholders(en), language_file::Placeholders(de)) << "text " << int(text);
    }
    EXPECT_EQ((*english)[Text::ListDeactivated],
              U("The list \"%s\" has been deactivated. Please check its settings."));
}

// The generator and the reader agree on escaping: what a table says is what a program shows.
TEST_F(BuiltLanguageFiles, TextsSurviveTheGeneratorAndTheReader)
{
    const QString generator = testing::BuiltTextGenerator();
    ASSERT_TRUE(QFileInfo(generator).isExecutable()) << generator.toStdString();
    TempFolder folder;
    const auto run = [&](const QByteArray& table) {
        testing::WriteBytes(folder.Path(QStringLiteral("sample.tsv")), table);
        QProcess process;
        process.start(generator, {QStringLiteral("--headers"), folder.Path(QStringLiteral("h")),
                                  QStringLiteral("--english"), folder.Path(QStringLiteral("en.txt")),
                                  QStringLiteral("--german"), folder.Path(QStringLiteral("de.txt")),
                                  folder.Path(QStringLiteral("sample.tsv"))});
        process.waitForFinished();
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    };

    ASSERT_TRUE(
        run("@namespace sample\n"
            "1\tQuoted\tSay \"%s\"\\nthen C:\\temp\\ and \\\"\tSag \"%s\"\\ndann C:\\temp\\ und \\\"\n"
            "2\tTrailingBreak\tdone\\n\tfertig\\n\n"));
    const auto english = LoadFile(folder.Path(QStringLiteral("en.txt")));
    const auto german = LoadFile(folder.Path(QStringLiteral("de.txt")));
    EXPECT_EQ(english->At(1), U("Say \"%s\"\nthen C:\\temp\\ and \\\""));
    EXPECT_EQ(german->At(1), U("Sag \"%s\"\ndann C:\\temp\\ und \\\""));
    EXPECT_EQ(english->At(2), U("done\n"));

    // Tables that would read back wrong stop the build.
    const struct
    {
        const char* what;
        const char* table;
    } refused[] = {
        {"placeholders differ", "@namespace s\n1\tA\t%s of %d\t%d von %s\n"},
        {"a foreign address", "@namespace s\n1\tA\tsee www.elsewhere.org\tsiehe www.elsewhere.org\n"},
        {"a number used twice", "@namespace s\n1\tA\ta\ta\n1\tB\tb\tb\n"},
        {"a name that is no identifier", "@namespace s\n1\tno-name\ta\ta\n"},
        {"a missing wording", "@namespace s\n1\tA\ta\t \n"},
        {"no namespace", "1\tA\ta\ta\n"},
    };
    for (const auto& c : refused)
        EXPECT_FALSE(run(c.table)) << c.what;
}

TEST(LanguageFileRules, EscapingRoundTrips)
{
    const QString texts[] = {U("plain"),        U("say \"hi\""),          U("C:\\folder\\"),
                             U("two\nlines\n"), U("all \" \\ \n in one"), U("\\\""),
                             U("\\\\\\"),       U("  leading blanks")};
    for (const QString& text : texts) {
        EXPECT_TRUE(language_file::SurvivesEscaping(text)) << text.toStdString();
        EXPECT_FALSE(language_file::Escape(text).contains(QLatin1Char('\n')));
    }
    // The one text that the reading order cannot carry; no table can hold it, as \n there is a line break.
    EXPECT_FALSE(language_file::SurvivesEscaping(U("C:\\new")));
}

} // namespace
} // namespace calvetta::storage
