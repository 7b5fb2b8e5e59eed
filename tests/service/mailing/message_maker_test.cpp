// The maker hands out each recipient's message in the order it was queued, and a sender that takes
// another recipient than the next one queued gets nothing and finds the queue dropped, so that a
// message is never sent to the wrong recipient or with another recipient's values.
#include "service/mailing/message_maker.h"

#include <atomic>
#include <gtest/gtest.h>

namespace calvetta::service {
namespace {

TEST(MessageMaker, HandsOutTheQueuedMessagesInOrderAndDropsTheQueueForAnyOther)
{
    std::atomic<int> made = 0;
    MessageMaker maker([&](const JobRecipient& recipient) {
        ++made;
        return JobParcel{recipient.address, {}, recipient.values.join(QLatin1Char(',')).toUtf8(), {}};
    });
    const auto address = [](const char* text) { return QString::fromLatin1(text); };

    EXPECT_EQ(maker.Take(address("nobody@example.org")), std::nullopt);

    maker.Start({address("ann@example.org"), {address("Ann")}});
    maker.Start({address("bob@example.org"), {address("Bob")}});
    const std::optional<JobParcel> ann = maker.Take(address("ann@example.org"));
    ASSERT_TRUE(ann);
    EXPECT_EQ(ann->message, "Ann");

    // Bob was next; a sender that moved on to Cy gets nothing, and Bob's message is gone too.
    maker.Start({address("dee@example.org"), {address("Dee")}});
    EXPECT_EQ(maker.Take(address("cy@example.org")), std::nullopt);
    EXPECT_EQ(maker.Take(address("bob@example.org")), std::nullopt);
    EXPECT_EQ(maker.Take(address("dee@example.org")), std::nullopt);

    maker.Start({address("eve@example.org"), {address("Eve")}});
    const std::optional<JobParcel> eve = maker.Take(address("eve@example.org"));
    ASSERT_TRUE(eve);
    EXPECT_EQ(eve->message, "Eve");
    EXPECT_LE(made, 5);
}

} // namespace
} // namespace calvetta::service
