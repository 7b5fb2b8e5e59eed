// What every message is stamped with: the host name of HELO and Message-ID, the Message-ID itself, and
// the mailer name.
#include "mail/compose/message_stamp.h"
#include "platform/clock.h"
#include "storage/list_record.h"

#include <gtest/gtest.h>
#include <vector>

#include <QRegularExpression>
#include <QSet>

namespace calvetta::mail {
namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(MessageStamp, HostNamesFollowTheSettingOrTheComputer)
{
    const QString computer = U("build-host.example_lan");
    const struct
    {
        const char* setting;
        const char* host;
    } cases[] = {
        {"auto", "build-host.examplelan"},
        {"", "build-host.examplelan"},
        {"  auto  ", "build-host.examplelan"},
        {"Auto", "Auto"}, // no keyword: sent as it stands
        {"mail_server one.example.org", "mailserverone.example.org"},
        {"__ !!", "MyComputer"},
        {"müller.de", "mller.de"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HostNameFor(U(c.setting), computer), U(c.host)) << c.setting;
    EXPECT_EQ(HostNameFor(U("auto"), QString()), U("MyComputer"));
}

TEST(MessageStamp, MessageIdsCarryTheClockAndNeverRepeat)
{
    const QRegularExpression form(U("^<([0-9A-F]{1,8})\\.([0-9A-F]{1,8})@example\\.org>$"));
    {
        // A moment that no other test reaches (the count never goes back): 2200-06-01 12:00 local time
        // as intervals since 1601 has the high half 2A0051F.
        const Clock::Override clock(QDateTime(QDate(2200, 6, 1), QTime(12, 0), Qt::LocalTime));
        const QRegularExpressionMatch match = form.match(NewMessageId(U("example.org")));
        ASSERT_TRUE(match.hasMatch());
        EXPECT_EQ(match.captured(2), U("2A0051F"));
    }
    constexpr int kCount = 100'000;
    QSet<QString> seen;
    seen.reserve(kCount);
    for (int i = 0; i < kCount; ++i)
        seen.insert(NewMessageId(U("example.org")));
    EXPECT_EQ(seen.size(), kCount);
    EXPECT_TRUE(form.match(*seen.begin()).hasMatch());
}

TEST(MessageStamp, MailerNamesFollowTheSettingAndNeverPoseAsAnotherProgram)
{
    storage::CListRecord list;
    list.main.name = U("Club & {News}  Weekly");
    list.main.friendlyName = U("Friends (of) [Jazz] 2.0 – Köln");
    const auto fixedRandom = [] { return U("Bakuma Mailer v3"); };
    const struct
    {
        const char* setting;
        const char* name;
    } cases[] = {
        {"", "TAVO"},
        {"  ", "TAVO"},
        {"none", ""},
        {"NONE", ""},
        {"None", ""},
        {"nOne", "nOne"}, // not one of the keyword's forms: fixed text
        {"random", "Bakuma Mailer v3"},
        {"Random", "Bakuma Mailer v3"},
        {"listname", "Club  News  Weekly"},
        {"LISTNAME", "Club  News  Weekly"},
        {"friendlyname", "Friends (of) [Jazz] 2.0  Kln"},
        {"ListName", "ListName"},
        {" My Mailer 2 ", "My Mailer 2"},
        {"Outliner 16", ""},
        {"Big THUNDER", ""},
        {"Eudoxus", ""},
        {"WindowBox Mail", ""},
        {"TavoKit 1.0", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MailerNameFor(U(c.setting), &list, fixedRandom), U(c.name)) << c.setting;

    list.main.name = U("&&& {}");
    EXPECT_EQ(MailerNameFor(U("listname"), &list, fixedRandom), QString());
    EXPECT_EQ(MailerNameFor(U("listname"), nullptr, fixedRandom), QString());
}

TEST(MessageStamp, RandomMailerNamesAreBuiltFromTheirDraws)
{
    // Each case lists the draws in the order they are asked for.
    const struct
    {
        std::vector<int> draws;
        const char* name;
    } cases[] = {
        // upper consonant + vowel "Ba"; CV "ku", VC "am", no third; suffix " Mailer"; version " v3"
        {{0, 0, 0, 0, 6, 4, 1, 0, 8, 9, 2, 3, 2}, "Bakuam Mailer v3"},
        // upper vowel + consonant "Ed"; CVC "tol", VCC "itt", none; no suffix; " 2.5.00.7"
        {{1, 1, 2, 2, 13, 3, 7, 3, 2, 13, 13, 9, 0, 2, 1, 5, 7}, "Edtolitt 2.5.00.7"},
        // "Ga" and nothing more: no further syllables, suffix or version
        {{0, 4, 0, 4, 6, 9, 0, 0}, "Ga"},
        {{0, 4, 0, 4, 6, 9, 9, 8, 14, 42}, "Ga Gateway [Version 15.42]"},
    };
    for (const auto& c : cases) {
        std::size_t next = 0;
        const auto draw = [&](int n) {
            EXPECT_LT(next, c.draws.size()) << c.name;
            const int value = next < c.draws.size() ? c.draws[next++] : 0;
            EXPECT_LT(value, n) << c.name;
            return value;
        };
        EXPECT_EQ(RandomMailerName(draw), U(c.name));
        EXPECT_EQ(next, c.draws.size()) << c.name;
    }
    // Names asked for one after another differ, even within one millisecond.
    QSet<QString> names;
    for (int i = 0; i < 50; ++i)
        names.insert(RandomMailerName());
    EXPECT_GT(names.size(), 10);
}

} // namespace
} // namespace calvetta::mail
