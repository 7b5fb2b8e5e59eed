// The phrase automaton must answer exactly what plain searches would, only in one pass: whether any
// phrase occurs (the blacklist) and where each one first occurs (the returned-mail classifier), over
// UTF-16 and over bytes, folded or not, with its full move table and with the fail links that a large
// alphabet leaves it.
#include "platform/phrase_automaton.h"

#include <gtest/gtest.h>
#include <random>

namespace calvetta {
namespace {

using TextAutomaton = PhraseAutomaton<char16_t>;
using ByteAutomaton = PhraseAutomaton<char>;

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

TextAutomaton Automaton(const QStringList& phrases, TextAutomaton::Fold fold = nullptr)
{
    return TextAutomaton(std::vector<QStringView>(phrases.begin(), phrases.end()), fold);
}

// The text with each unit folded, for the plain searches.
QString Folded(QString text, TextAutomaton::Fold fold)
{
    for (QChar& unit : text)
        unit = fold ? QChar(fold(unit.unicode())) : unit;
    return text;
}

QByteArray Folded(QByteArray text, ByteAutomaton::Fold fold)
{
    for (char& unit : text)
        unit = fold ? fold(unit) : unit;
    return text;
}

char16_t Lower(char16_t unit)
{
    return char16_t(QChar::toLower(char32_t(unit)));
}

TEST(PhraseAutomaton, FindsPatternsWhereverTheyOverlap)
{
    const struct
    {
        QStringList patterns;
        const char* text;
        bool expected;
    } cases[] = {
        {{U("he"), U("she"), U("his"), U("hers")}, "ushers", true},
        {{U("abcd"), U("bce")}, "abce", true}, // the match starts inside a failed longer one
        {{U("aab")}, "aaab", true},
        {{U("abc")}, "ab", false},
        {{U("abc")}, "ABC", false}, // case as stored
        {{U("spam.example"), U("junk.test")}, "someone@mail.junk.test", true},
        {{U("spam.example")}, "someone@spam.exampl", false},
        {{U("ж@"), U("中")}, "xж@y", true},
        {{U("😀")}, "a😀b", true},
        {{QString(QChar(0xD83D))}, "a😀b", true}, // code units, as QString::contains counts them
        {{}, "anything", false},
        {{QString()}, "anything", false}, // an empty pattern matches nothing
        {{U("a")}, "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Automaton(c.patterns).ContainsAny(U(c.text)), c.expected)
            << c.patterns.join(QLatin1Char(',')).toStdString() << " in " << c.text;
    EXPECT_FALSE(TextAutomaton().ContainsAny(U("a")));
    EXPECT_TRUE(TextAutomaton().FirstOccurrences(U("a")).empty());
}

// Random patterns over a small alphabet overlap in every way. Mixed with thousands of rarer letters
// they make a table too wide to build, and the automaton follows its fail links instead. Both ways must
// agree with the plain searches, and so must a folded reading of letters beyond Latin-1.
TEST(PhraseAutomaton, AgreesWithPlainSearches)
{
    QString rareLetters;
    for (char16_t c = 0x4E00; rareLetters.size() < 4000; ++c)
        rareLetters += QChar(c);
    const struct
    {
        const char* what;
        QString common, rare;
        int patterns, shortest, longest;
        TextAutomaton::Fold fold;
    } cases[] = {
        {"two letters", U("ab"), {}, 6, 4, 7, nullptr},
        {"four letters", U("abcd"), {}, 40, 3, 6, nullptr},
        {"thousands of letters", U("abc"), rareLetters, 3000, 5, 8, nullptr},
        {"letters in both cases, folded", U("жЖиaAb"), {}, 20, 4, 7, Lower},
        {"thousands of letters, folded", U("жЖиaA"), rareLetters, 3000, 5, 8, Lower},
    };
    std::mt19937 random(2107);
    for (const auto& c : cases) {
        const auto word = [&](int length) {
            QString text;
            for (int i = 0; i < length; ++i) {
                const QString& letters = c.rare.isEmpty() || random() % 3 != 0 ? c.common : c.rare;
                text += letters[qsizetype(random() % unsigned(letters.size()))];
            }
            return text;
        };
        QStringList patterns;
        for (int i = 0; i < c.patterns; ++i)
            patterns << word(c.shortest + int(random() % unsigned(c.longest - c.shortest + 1)));
        const TextAutomaton automaton = Automaton(patterns, c.fold);
        QStringList foldedPatterns;
        for (const QString& pattern : patterns)
            foldedPatterns << Folded(pattern, c.fold);
        int hits = 0;
        for (int round = 0; round < 3000; ++round) {
            // Texts made partly of pattern pieces, so that hits and near misses both occur.
            QString text = word(int(random() % 8));
            const QString& piece = patterns[qsizetype(random() % unsigned(patterns.size()))];
            text += piece.left(qsizetype(random() % unsigned(piece.size() + 1))) + word(int(random() % 8));
            const std::vector<qsizetype> first = automaton.FirstOccurrences(text);
            const QString foldedText = Folded(text, c.fold);
            bool any = false;
            for (qsizetype i = 0; i < patterns.size(); ++i) {
                const qsizetype expected = foldedText.indexOf(foldedPatterns[i]);
                any = any || expected >= 0;
                ASSERT_EQ(first[std::size_t(i)], expected)
                    << c.what << ": " << patterns[i].toStdString() << " in " << text.toStdString();
            }
            hits += any ? 1 : 0;
            ASSERT_EQ(automaton.ContainsAny(text), any) << c.what << ": " << text.toStdString();
        }
        EXPECT_GT(hits, 300) << c.what;
        EXPECT_LT(hits, 2700) << c.what;
    }
}

char FoldCase(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c == '\xe4' ? '\xc4' : c;
}

// Phrases that share prefixes and suffixes, hold one another and are given twice, over a small alphabet
// with a folded byte beside the letters, so that every fail link and every chain of ends is taken.
TEST(PhraseAutomaton, FindsTheFirstOccurrenceOfEveryPhraseAsPlainSearchesDo)
{
    const QByteArray umlautB = QByteArray("\xe4") + 'b'; // a byte that folds, before a letter
    const std::vector<QByteArray> phrases = {"ab", "b",    "abab", "bab",   "aab", "Ab", umlautB, "\xc4",
                                             "ab", "baab", "a a",  "bbbbb", "b a", "",   "AB"};
    const std::vector<QByteArrayView> views(phrases.begin(), phrases.end());
    std::mt19937 random(20240604);
    const char alphabet[] = {'a', 'b', 'A', 'B', ' ', '\xe4', '\xc4'};
    for (const ByteAutomaton::Fold fold : {ByteAutomaton::Fold(nullptr), FoldCase}) {
        const ByteAutomaton automaton(views, fold);
        for (int round = 0; round < 300; ++round) {
            QByteArray text;
            const int length = int(random() % 40);
            for (int i = 0; i < length; ++i)
                text += alphabet[random() % sizeof(alphabet)];
            const std::vector<qsizetype> first = automaton.FirstOccurrences(text);
            bool any = false;
            for (std::size_t i = 0; i < phrases.size(); ++i) {
                const qsizetype expected = Folded(text, fold).indexOf(Folded(phrases[i], fold));
                any = any || (expected >= 0 && !phrases[i].isEmpty());
                ASSERT_EQ(first[i], expected) << text.toStdString() << " / " << i;
            }
            ASSERT_EQ(automaton.ContainsAny(text), any) << text.toStdString();
        }
    }
}

} // namespace
} // namespace calvetta
