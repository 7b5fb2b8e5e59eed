// The tests of the dispatcher's rules: which client and password a message names, and which request
// its subject makes.
#include "service/mailbox/address_tags.h"
#include "service/mailbox/dispatch_rules.h"
#include "storage/list_record.h"

#include <gtest/gtest.h>

namespace calvetta::service {
namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

storage::CListRecord KeywordList()
{
    storage::CListRecord list;
    list.main.identifier = U("L1");
    list.subscribeKeyword = U(" Sub scribe ");
    list.removeKeyword = U("unsubscribe");
    list.doubleOptIn = 1;
    return list;
}

enum class Request
{
    None,
    Subscribe,
    Remove,
};

Request RequestOf(const storage::CListRecord& list, const char* subject)
{
    const MessageTexts texts = DeriveTexts(list, U("ann@example.org"), U(subject));
    if (AsksToSubscribe(list, texts))
        return Request::Subscribe;
    if (AsksToBeRemoved(texts))
        return Request::Remove;
    return Request::None;
}

TEST(DispatchRulesTest, SubjectKeysFoldCaseAndSpaces)
{
    const storage::CListRecord list = KeywordList();
    const struct
    {
        const char* subject;
        Request request;
    } cases[] = {
        {"subscribe", Request::Subscribe},
        {"  SUBSCRIBE me please", Request::Subscribe},
        {"sub scribe", Request::Subscribe},
        {"Re: subscribe", Request::None}, // the reply prefix counts for removes only
        {"Unsubscribe", Request::Remove},
        {"RE: unsubscribe", Request::Remove},
        {"AW:unsubscribe", Request::Remove},
        {"FWD: unsubscribe", Request::None}, // a three-letter prefix stays
        {"please unsubscribe", Request::None},
        {"", Request::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RequestOf(list, c.subject), c.request) << c.subject;
}

TEST(DispatchRulesTest, EmptyKeywordsAndLinkedListsTakeNoSubscriptions)
{
    storage::CListRecord list = KeywordList();
    list.ext.kind = 1;
    EXPECT_EQ(RequestOf(list, "subscribe"), Request::None);
    EXPECT_EQ(RequestOf(list, "unsubscribe"), Request::Remove); // a linked list takes removes

    list = KeywordList();
    list.subscribeKeyword = U("  ");
    list.removeKeyword.clear();
    EXPECT_EQ(RequestOf(list, "subscribe"), Request::None);
    EXPECT_EQ(RequestOf(list, "unsubscribe"), Request::None);
}

TEST(DispatchRulesTest, ConfirmationNeedsTheSendersTagOnADoubleOptInList)
{
    storage::CListRecord list = KeywordList();
    const QString tag = MakeAddressTags(list, U("ann@example.org")).confirm;
    const auto confirms = [&](const QString& from, const QString& subject) {
        return ConfirmsSubscription(list, DeriveTexts(list, from, subject));
    };
    // Quoted anywhere, in any case, even split by spaces.
    const QString split = tag.left(3) + U(" ") + tag.mid(3).toLower();
    EXPECT_TRUE(confirms(U("Ann <ANN@example.org>"), U("Re: confirm ") + split));
    EXPECT_FALSE(confirms(U("bob@example.org"), U("Re: ") + tag));
    EXPECT_FALSE(confirms(U("not an address"), U("Re: ") + tag));
    list.ext.kind = 1;
    EXPECT_FALSE(confirms(U("ann@example.org"), tag));
    list.ext.kind = 0;
    list.doubleOptIn = 0;
    EXPECT_FALSE(confirms(U("ann@example.org"), tag));
}

TEST(DispatchRulesTest, ClientsAreKnownByAddressAndPassword)
{
    const storage::CListRecord list = KeywordList();
    const std::vector<ListClient> clients = {
        {U("C1"), U("ann@example.org"), U("s3cret"), U("t3st"), {}},
        {U("C2"), U("ann@example.org"), U("other"), U(""), {}},
        {U("C3"), U("eve@example.org"), U(""), U(""), {}},
    };
    const auto match = [&](const char* from, const char* subject) {
        return RecogniseClient(clients, DeriveTexts(list, U(from), U(subject)));
    };

    ClientMatch found = match("Ann <ann@example.org>", "  News s3cret of March  ");
    EXPECT_EQ(found.request, ClientRequest::ListMessage);
    EXPECT_EQ(found.client->id, U("C1"));
    EXPECT_EQ(found.subject, U("News  of March")); // both neighbouring spaces stay

    found = match("ann@example.org", "t3st: News");
    EXPECT_EQ(found.request, ClientRequest::TestMessage);
    EXPECT_EQ(found.subject, U(": News"));

    // The next client of the same address is tried; passwords are exact in case.
    found = match("ann@example.org", "other News");
    EXPECT_EQ(found.client->id, U("C2"));
    EXPECT_EQ(match("ann@example.org", "S3CRET News").request, ClientRequest::None);
    // An empty password matches nothing, and the address must be the client's.
    EXPECT_EQ(match("eve@example.org", "News").request, ClientRequest::None);
    EXPECT_EQ(match("mallory@example.org", "s3cret").request, ClientRequest::None);
}

} // namespace
} // namespace calvetta::service
