// The scrambler guards credentials in the database: values written by any build must read back in
// every later one, so the tests pin the stored form as well as the round trip.
#include "storage/scrambler.h"
#include "storage/scrambler_orders.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace calvetta::storage {
namespace {

using scrambler::kCipherOrders;
using scrambler::kPlainOrders;

QString Encode(const QString& text, const QString& key)
{
    return Scramble(text, ScrambleDirection::Encode, key);
}

QString Decode(const QString& text, const QString& key)
{
    return Scramble(text, ScrambleDirection::Decode, key);
}

// What encoding must give when the plain and cipher orders are the ones named.
QString EncodedWith(const QString& text, int plain, int cipher)
{
    QString stored = QStringLiteral("@@");
    for (const QChar c : text) {
        const auto at = kPlainOrders[plain].find(c.unicode());
        stored += at == std::u16string_view::npos ? c : QChar(kCipherOrders[cipher][at]);
    }
    return stored;
}

TEST(Scrambler, EveryOrderArrangesTheSame78Characters)
{
    std::u16string alphabet(kPlainOrders[0]);
    std::sort(alphabet.begin(), alphabet.end());
    ASSERT_EQ(alphabet.size(), scrambler::kAlphabetSize);
    EXPECT_EQ(std::adjacent_find(alphabet.begin(), alphabet.end()), alphabet.end()) << "a repeated character";
    EXPECT_EQ(
        std::count_if(alphabet.begin(), alphabet.end(), [](char16_t c) { return c >= u'a' && c <= u'z'; }),
        26);
    EXPECT_EQ(
        std::count_if(alphabet.begin(), alphabet.end(), [](char16_t c) { return c >= u'A' && c <= u'Z'; }),
        26);
    EXPECT_EQ(
        std::count_if(alphabet.begin(), alphabet.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }),
        10);

    std::vector<std::u16string_view> orders(std::begin(kPlainOrders), std::end(kPlainOrders));
    orders.insert(orders.end(), std::begin(kCipherOrders), std::end(kCipherOrders));
    ASSERT_EQ(orders.size(), 3u + 16u);
    for (const std::u16string_view order : orders) {
        std::u16string sorted(order);
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, alphabet) << QString::fromStdU16String(std::u16string(order)).toStdString();
    }
}

// Values stored by earlier builds; if one of these changes, existing databases stop working.
TEST(Scrambler, ReadsValuesStoredBefore)
{
    const struct
    {
        const char* plain;
        const char* key;
        const char* stored;
    } cases[] = {
        {"secret", "4F2A9C", "@@g@Y4@S"},
        {"mail.example.org", "B7E1", "@@N9m8iKU9NR8KiDT6"},
        {"ÄÖ pass-word 42", "F00D", "@@ÄÖ fk22rB~8v hR"},
    };
    for (const auto& c : cases) {
        const QString plain = QString::fromUtf8(c.plain), key = QString::fromUtf8(c.key);
        EXPECT_EQ(Encode(plain, key), QString::fromUtf8(c.stored)) << c.plain;
        EXPECT_EQ(Decode(QString::fromUtf8(c.stored), key), plain) << c.plain;
    }
}

TEST(Scrambler, LeavesValuesAloneThatItMustNotTouch)
{
    const struct
    {
        const char* text;
        ScrambleDirection direction;
        const char* key;
    } cases[] = {
        {"", ScrambleDirection::Encode, "A1"},
        {"", ScrambleDirection::Decode, "A1"},
        {"password", ScrambleDirection::Encode, ""},
        {"@@xyz", ScrambleDirection::Decode, ""},
        {"@@", ScrambleDirection::Decode, "A1"},
        {"@", ScrambleDirection::Decode, "A1"},
        {"someone@example.com", ScrambleDirection::Decode, "A1"}, // entered before scrambling
        {"x@@abc", ScrambleDirection::Decode, "A1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Scramble(QString::fromUtf8(c.text), c.direction, QString::fromUtf8(c.key)),
                  QString::fromUtf8(c.text))
            << c.text << " under key " << c.key;
}

TEST(Scrambler, DecodesAnyValueThatCarriesThePrefix)
{
    // One character after the prefix is decoded; so is a plain value that happens to start with "@@".
    const QString one = Decode(QStringLiteral("@@q"), QStringLiteral("3"));
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(Encode(one, QStringLiteral("3")), QStringLiteral("@@q"));

    const QString plain = QStringLiteral("@@home");
    const QString decoded = Decode(plain, QStringLiteral("3"));
    EXPECT_EQ(decoded.size(), 4);
    EXPECT_EQ(Encode(decoded, QStringLiteral("3")), plain);
}

TEST(Scrambler, ChoosesThePlainOrderByLength)
{
    const struct
    {
        int length, plainOrder;
    } cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 1}, {5, 0}, {6, 2}, {9, 2}, {12, 2}, {25, 0}};
    for (const auto& c : cases) {
        const QString text = QStringLiteral("aZ7@.").repeated(5).left(c.length);
        EXPECT_EQ(Encode(text, QStringLiteral("7C")), EncodedWith(text, c.plainOrder, 7)) << c.length;
    }
}

TEST(Scrambler, ChoosesTheCipherOrderByTheKeysFirstCharacter)
{
    const struct
    {
        const char* key;
        int cipherOrder;
    } cases[] = {{"0", 0},  {"09AF", 0},  {"9", 9},  {"A", 10},  {"A00", 10}, {"E", 14},
                 {"F", 15}, {"FFFF", 15}, {"a", 15}, {"e1", 15}, {"z", 15},   {"-", 15}};
    const QString text = QStringLiteral("user.name@host-1");
    for (const auto& c : cases)
        EXPECT_EQ(Encode(text, QString::fromUtf8(c.key)), EncodedWith(text, 1, c.cipherOrder)) << c.key;
}

TEST(Scrambler, KeepsOtherCharactersInPlace)
{
    const QString text = QString::fromUtf8("a b\"c\\dä😀e\t");
    const QString stored = Encode(text, QStringLiteral("5"));
    ASSERT_EQ(stored.size(), text.size() + 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool among78 = kPlainOrders[0].find(text[i].unicode()) != std::u16string_view::npos;
        if (!among78) {
            EXPECT_EQ(stored[i + 2], text[i]) << i;
        }
    }
    EXPECT_EQ(Decode(stored, QStringLiteral("5")), text);
}

TEST(Scrambler, DecodingTheEncodedValueGivesItBack)
{
    std::mt19937 random(1105);
    const QString pool = QString::fromUtf16(kPlainOrders[0].data(), kPlainOrders[0].size()) +
                         QString::fromUtf8(" \"\\ÄéßЖ中😀\t@@");
    std::uniform_int_distribution<qsizetype> pick(0, pool.size() - 1);
    std::uniform_int_distribution<int> length(0, 40);
    for (int round = 0; round < 20000; ++round) {
        QString text, key;
        for (int i = length(random); i > 0; --i)
            text += pool[pick(random)];
        for (int i = length(random) % 8; i > 0; --i)
            key += pool[pick(random)];
        const QString stored = Encode(text, key);
        ASSERT_EQ(Decode(stored, key), text) << text.toStdString() << " under key " << key.toStdString();
        if (!text.isEmpty() && !key.isEmpty()) {
            ASSERT_EQ(stored.size(), text.size() + 2);
        }
    }
}

} // namespace
} // namespace calvetta::storage
