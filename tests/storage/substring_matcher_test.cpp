// The matcher must answer exactly what a loop of QString::contains would, only faster.
#include "storage/substring_matcher.h"

#include <gtest/gtest.h>
#include <random>

namespace calvetta::storage {
namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

bool NaiveContainsAny(const QStringList& patterns, const QString& text)
{
    for (const QString& pattern : patterns)
        if (!pattern.isEmpty() && text.contains(pattern))
            return true;
    return false;
}

TEST(SubstringMatcher, FindsPatternsWhereverTheyOverlap)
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
        EXPECT_EQ(SubstringMatcher(c.patterns).ContainsAny(U(c.text)), c.expected)
            << c.patterns.join(QLatin1Char(',')).toStdString() << " in " << c.text;
    EXPECT_FALSE(SubstringMatcher().ContainsAny(U("a")));
}

// Random patterns over a small alphabet overlap in every way. Mixed with thousands of rarer letters
// they make a table too wide to build, and the matcher follows its fail links instead. Both ways must
// agree with the plain loop.
TEST(SubstringMatcher, AgreesWithThePlainLoop)
{
    QString rareLetters;
    for (char16_t c = 0x4E00; rareLetters.size() < 4000; ++c)
        rareLetters += QChar(c);
    const struct
    {
        const char* what;
        QString common, rare;
        int patterns, shortest, longest;
    } cases[] = {
        {"two letters", U("ab"), {}, 6, 4, 7},
        {"four letters", U("abcd"), {}, 40, 3, 6},
        {"thousands of letters", U("abc"), rareLetters, 3000, 5, 8},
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
        const SubstringMatcher matcher(patterns);
        int hits = 0;
        for (int round = 0; round < 3000; ++round) {
            // Texts made partly of pattern pieces, so that hits and near misses both occur.
            QString text = word(int(random() % 8));
            const QString& piece = patterns[qsizetype(random() % unsigned(patterns.size()))];
            text += piece.left(qsizetype(random() % unsigned(piece.size() + 1))) + word(int(random() % 8));
            const bool expected = NaiveContainsAny(patterns, text);
            hits += expected ? 1 : 0;
            ASSERT_EQ(matcher.ContainsAny(text), expected) << c.what << ": " << text.toStdString();
        }
        EXPECT_GT(hits, 300) << c.what;
        EXPECT_LT(hits, 2700) << c.what;
    }
}

} // namespace
} // namespace calvetta::storage
