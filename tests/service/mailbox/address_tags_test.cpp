// The bare address of a From value or any text, and the confirmation tags of an address.
#include "service/mailbox/address_tags.h"
#include "storage/list_record.h"

#include <gtest/gtest.h>

namespace calvetta::service {
namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

struct AddressCase
{
    const char* text;
    const char* address; // "" for none
};

const AddressCase kAddressCases[] = {
    {"", ""},
    {"   \t ", ""},
    {"no address here", ""},
    {"\"Ann Smith\" <Ann.Smith@Example.ORG>", "ann.smith@example.org"},
    {"\"a@b.org fan\" <real@example.org>", "real@example.org"},
    {"<Bob@Example.com>", "bob@example.com"},
    {"bob@example.com (Bob)", "bob@example.com"},
    {"EMAIL= carl@example.com", "carl@example.com"},
    {"one \"quote carl@example.com", "carl@example.com"},
    {"dan@localhost", ""},
    {"dan@x.", ""},
    {"dan@.org", ""},
    {"@example.org", ""},
    {"a@b.org,c@d.org", "a@b.org,c@d.org"},
    {"eve@example.org.", "eve@example.org."},
    // An apostrophe belongs to the address; around it, or in the domain, it does not.
    {"O'Brien@Example.org", "o'brien@example.org"},
    {"\"Pat O'Brien\" <o'brien@example.org>", "o'brien@example.org"},
    {"'fay@example.org'", "fay@example.org"},
    {"write to fay@example.org's desk", "fay@example.org"},
    // Nothing with a control character is an address, nor is it cut down to one.
    {"gus\x01@example.org", ""},
    {"line\r\nbreak@example.org", ""},
    {"tab\tinside@example.org", ""},
    {"hal@example.org\x7f", ""},
};

TEST(ExtractAddressTest, FindsTheOneAddressOrNone)
{
    for (const AddressCase& c : kAddressCases)
        EXPECT_EQ(ExtractAddress(U(c.text)), U(c.address)) << c.text;
}

TEST(ExtractAddressTest, RefusesWhatTheMemberColumnCannotHold)
{
    const QString domain = U("@example.org");
    const QString fits = QString(250 - domain.size(), QLatin1Char('a')) + domain;
    EXPECT_EQ(ExtractAddress(fits), fits);
    EXPECT_EQ(ExtractAddress(U("b") + fits), QString());
}

TEST(AddressTagsTest, AreTheListAndTheChecksumOfTheAddress)
{
    storage::CListRecord list;
    list.main.identifier = U("1a2b3c");
    // 'a' + '@' + 'b' + '.' + 'c' = 97 + 64 + 98 + 46 + 99 = 404 = 0x194
    QString confirm, remove;
    EXPECT_TRUE(MakeAddressTags(list, U("a@b.c"), confirm, remove));
    EXPECT_EQ(confirm, U("A1A2B3C194"));
    EXPECT_EQ(remove, U("R1A2B3C194"));

    // Each unit counts with its low 8 bits: U+0141 counts as 0x41.
    EXPECT_EQ(MakeAddressTags(list, U("\u0141")).confirm, U("A1A2B3C41"));
    EXPECT_EQ(MakeAddressTags(list, QString()).confirm, U("A1A2B3C0"));
    // The same letters in another order share their tags; another list has its own.
    EXPECT_EQ(MakeAddressTags(list, U("c.b@a")).confirm, confirm);
    storage::CListRecord other;
    other.main.identifier = U("FF");
    EXPECT_EQ(MakeAddressTags(other, U("a@b.c")).confirm, U("AFF194"));
}

} // namespace
} // namespace calvetta::service
