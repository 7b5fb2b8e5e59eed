// What a mail session gives the kit for each SMTP mode of a list, for a mailing and for a pass.
#include "mail/compose/session_settings.h"
#include "storage/list_record.h"

#include <gtest/gtest.h>

namespace calvetta::mail {
namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

storage::CListRecord ListInMode(int mode)
{
    storage::CListRecord list;
    list.smtp.server = U("smtp.example.org");
    list.smtp.port = mode == 2 ? 465 : 0;
    list.smtp.mode = mode;
    list.smtp.user = U("smtp-user");
    list.smtp.password = U("smtp-secret");
    list.smtp.timeout = 45;
    list.pop.server = U("pop.example.org");
    list.pop.port = 995;
    list.pop.user = U("pop-user");
    list.pop.password = U("pop-secret");
    list.pop.ssl = true;
    list.pop.timeout = 20;
    return list;
}

TEST(SessionSettings, FollowTheListsSmtpMode)
{
    const struct
    {
        int mode;
        const char* host;
        const char* user;
        bool ssl, startTls, pickup;
    } cases[] = {
        {0, "smtp.example.org", "smtp-user", false, false, false}, // with authentication
        {1, "smtp.example.org", "", false, false, false},          // POP before SMTP: no SMTP login
        {2, "smtp.example.org", "smtp-user", true, false, false},  // TLS from the start
        {3, "smtp.example.org", "smtp-user", false, true, false},  // StartTLS
        {4, "", "", false, false, true},                           // pickup folder: nothing on the network
    };
    for (const auto& c : cases) {
        const storage::CListRecord list = ListInMode(c.mode);
        const SessionSettings settings = SessionSettingsFor(&list, U("auto"), true, U("host"));
        EXPECT_EQ(settings.smtpHost, U(c.host)) << c.mode;
        EXPECT_EQ(settings.smtpUser, U(c.user)) << c.mode;
        EXPECT_EQ(settings.smtpPassword.isEmpty(), QString::fromLatin1(c.user).isEmpty()) << c.mode;
        EXPECT_EQ(settings.smtpSsl, c.ssl) << c.mode;
        EXPECT_EQ(settings.startTls, c.startTls) << c.mode;
        EXPECT_EQ(settings.pickupFolder, c.pickup) << c.mode;
        EXPECT_EQ(settings.smtpPort, list.smtp.port) << c.mode; // 0 keeps the kit's default
        // The mailbox is set up in every mode.
        EXPECT_EQ(settings.popHost, U("pop.example.org")) << c.mode;
        EXPECT_EQ(settings.popPort, 995) << c.mode;
        EXPECT_EQ(settings.popUser, U("pop-user")) << c.mode;
        EXPECT_EQ(settings.popPassword, U("pop-secret")) << c.mode;
        EXPECT_TRUE(settings.popSsl) << c.mode;
    }
}

TEST(SessionSettings, AMailingRunsUnderTheSmtpTimeOutAndAPassUnderTheMailboxTimeOut)
{
    const storage::CListRecord list = ListInMode(0);
    EXPECT_EQ(SessionSettingsFor(&list, {}, true, U("h")).timeoutSeconds, 45);
    EXPECT_EQ(SessionSettingsFor(&list, {}, false, U("h")).timeoutSeconds, 20);
}

TEST(SessionSettings, WithoutAListOnlyTheHeloNameIsSet)
{
    const SessionSettings settings = SessionSettingsFor(nullptr, U(" my_helo.example.org "), true, U("h"));
    EXPECT_EQ(settings.heloName, U("myhelo.example.org"));
    EXPECT_EQ(settings.smtpHost, QString());
    EXPECT_EQ(settings.popHost, QString());
    EXPECT_EQ(settings.timeoutSeconds, 0);
}

} // namespace
} // namespace calvetta::mail
