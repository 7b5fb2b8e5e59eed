// Provider detection against a resolver the test controls: the provider table needs no look-ups, the
// probing takes the first name that resolves, and a resolver that answers every name gives nothing away.
#include "storage/language.h"
#include "texts/wizard_texts.h"
#include "wizard/provider_detection.h"

#include <gtest/gtest.h>
#include <map>

namespace calvetta::wizard {
namespace {

using storage::SmtpMode;

class ScriptedResolver : public HostResolver
{
public:
    QString Lookup(const QString& host, std::chrono::milliseconds) override
    {
        asked << host;
        if (onLookup)
            onLookup();
        const auto found = answers.find(host);
        return found != answers.end() ? found->second : everyName;
    }
    std::map<QString, QString> answers;
    QString everyName; // the answer for any other name: a resolver that never says "no such host"
    std::function<void()> onLookup;
    QStringList asked;
};

class ProviderDetectionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(storage::LoadLanguageFile(storage::LanguageStrings(),
                                              QStringLiteral(CALVETTA_PROGRAM_FOLDER "/english.txt")));
    }
    DetectedServers Detect(const QString& address)
    {
        const std::optional<DetectedServers> detected = detector.Detect(address, cancel);
        EXPECT_TRUE(detected);
        return detected.value_or(DetectedServers{});
    }
    ScriptedResolver resolver;
    ProviderDetector detector{resolver};
    std::atomic_bool cancel{false};
    WizardContext context;
};

TEST_F(ProviderDetectionTest, KnownProvidersInAnyCaseNeedNoLookUp)
{
    struct Case
    {
        const char* address;
        const char* incoming;
        const char* outgoing;
        SmtpMode mode;
        int port;
    };
    const Case cases[] = {
        {"News@GoogleMail.com", "imap.gmail.com", "smtp.gmail.com", SmtpMode::Ssl, 465},
        {"list@GMX.NET", "imap.gmx.net", "mail.gmx.net", SmtpMode::StartTls, 587},
        {"list@yahoo.co.uk", "imap.mail.yahoo.com", "smtp.mail.yahoo.com", SmtpMode::Ssl, 465},
        {" list@Web.de ", "imap.web.de", "smtp.web.de", SmtpMode::StartTls, 587},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        ApplyDetection(Detect(QLatin1String(c.address)), context);
        EXPECT_EQ(context.incoming.server, QLatin1String(c.incoming));
        EXPECT_EQ(context.incoming.type, MailboxType::ImapTls);
        EXPECT_EQ(context.incoming.port, 993);
        EXPECT_EQ(context.outgoing.server, QLatin1String(c.outgoing));
        EXPECT_EQ(context.outgoing.mode, c.mode);
        EXPECT_EQ(context.outgoing.port, c.port);
    }
    EXPECT_TRUE(resolver.asked.isEmpty());
}

TEST_F(ProviderDetectionTest, WebmailEmptiesBothServersAndKeepsThePage)
{
    context.incoming.server = QStringLiteral("typed.example");
    context.outgoing.server = QStringLiteral("typed.example");
    const DetectedServers detected = Detect(QStringLiteral("someone@Outlook.com"));
    ApplyDetection(detected, context);
    EXPECT_TRUE(context.incoming.server.isEmpty());
    EXPECT_TRUE(context.outgoing.server.isEmpty());
    EXPECT_TRUE(resolver.asked.isEmpty());
    EXPECT_TRUE(IsWebmailAddress(QStringLiteral("someone@Outlook.com")));

    const DetectionSummary summary = SummariseDetection(detected, context, storage::LanguageStrings());
    EXPECT_TRUE(summary.staysOnPage);
    EXPECT_EQ(summary.incoming, storage::LanguageStrings()[Text::AutodetectWebmail]);
    EXPECT_EQ(summary.outgoing, summary.incoming);
}

TEST_F(ProviderDetectionTest, ProbingTakesTheFirstNameThatResolvesAndAsksTheProbeNamesOnce)
{
    resolver.answers = {{QStringLiteral("imap.example.org"), QStringLiteral("192.0.2.10")},
                        {QStringLiteral("pop.example.org"), QStringLiteral("192.0.2.11")},
                        {QStringLiteral("mail.example.org"), QStringLiteral("192.0.2.12")},
                        {QStringLiteral("smtp.example.org"), QStringLiteral("192.0.2.13")}};
    ApplyDetection(Detect(QStringLiteral("list@Example.org")), context);
    EXPECT_EQ(context.incoming.server, QStringLiteral("imap.example.org"));
    EXPECT_EQ(context.incoming.type, MailboxType::ImapTls);
    EXPECT_EQ(context.incoming.port, 993);
    EXPECT_EQ(context.outgoing.server, QStringLiteral("smtp.example.org"));
    EXPECT_EQ(context.outgoing.mode, SmtpMode::Ssl);
    EXPECT_EQ(context.outgoing.port, 465);
    // The first POP name would have been the first tried after the IMAP names.
    EXPECT_FALSE(resolver.asked.contains(QStringLiteral("securepop.example.org")));
    const qsizetype firstRun = resolver.asked.size();
    EXPECT_EQ(detector.WildcardAnswers().size(), 9);

    // The same page again: the probe names are not asked a second time.
    resolver.asked.clear();
    Detect(QStringLiteral("list@example.org"));
    EXPECT_EQ(resolver.asked.size(), firstRun - 9);
    EXPECT_FALSE(resolver.asked.contains(QStringLiteral("i1n.invalid")));
}

TEST_F(ProviderDetectionTest, AResolverThatAnswersEveryNameFindsNothing)
{
    resolver.everyName = QStringLiteral("198.51.100.7");
    resolver.answers = {{QStringLiteral("mail.example.org"), QStringLiteral("198.51.100.7")}};
    const DetectedServers detected = Detect(QStringLiteral("list@example.org"));
    ApplyDetection(detected, context);
    EXPECT_TRUE(context.incoming.server.isEmpty());
    EXPECT_EQ(context.incoming.type, MailboxType::Pop3Tls);
    EXPECT_EQ(context.incoming.port, 995);
    EXPECT_TRUE(context.outgoing.server.isEmpty());
    EXPECT_TRUE(detector.WildcardAnswers().contains(QStringLiteral("198.51.100.7")));

    const DetectionSummary summary = SummariseDetection(detected, context, storage::LanguageStrings());
    EXPECT_FALSE(summary.staysOnPage);
    EXPECT_EQ(summary.incoming, storage::LanguageStrings()[Text::AutodetectNoIncoming]);
    EXPECT_EQ(summary.outgoing, storage::LanguageStrings()[Text::AutodetectNoOutgoing]);
    EXPECT_FALSE(summary.incoming.isEmpty());
}

TEST_F(ProviderDetectionTest, AnAddressWithoutAUsableDomainIsProbedUnderTheBarePrefixes)
{
    EXPECT_EQ(AddressDomain(QStringLiteral("list@x")), QString());
    EXPECT_EQ(AddressDomain(QStringLiteral("list")), QString());
    EXPECT_EQ(AddressDomain(QStringLiteral("List@Gmx.DE")), QStringLiteral("gmx.de"));
    Detect(QStringLiteral("list@x"));
    EXPECT_TRUE(resolver.asked.contains(QStringLiteral("imap.")));

    // A regional domain is probed under the provider's main domain.
    resolver.asked.clear();
    Detect(QStringLiteral("list@gmx.de"));
    EXPECT_TRUE(resolver.asked.contains(QStringLiteral("imap.gmx.net")));
}

TEST_F(ProviderDetectionTest, ACancelStopsTheLookUps)
{
    // Cancelled among the probe names, and among the host names after them.
    for (const qsizetype cancelAt : {2, 12}) {
        SCOPED_TRACE(cancelAt);
        ProviderDetector fresh(resolver);
        resolver.asked.clear();
        cancel = false;
        resolver.onLookup = [&] {
            if (resolver.asked.size() == cancelAt)
                cancel = true;
        };
        EXPECT_FALSE(fresh.Detect(QStringLiteral("list@example.org"), cancel));
        EXPECT_EQ(resolver.asked.size(), cancelAt);

        // The next detection has all nine probe names, asked again when the first had not all.
        resolver.onLookup = {};
        resolver.asked.clear();
        cancel = false;
        EXPECT_TRUE(fresh.Detect(QStringLiteral("list@example.org"), cancel));
        EXPECT_EQ(fresh.WildcardAnswers().size(), 9);
        EXPECT_EQ(resolver.asked.contains(QStringLiteral("a7q.mailcheck.invalid")), cancelAt < 9);
    }
}

TEST(AddressPage, NeedsBothTheAddressAndTheSenderName)
{
    EXPECT_TRUE(AddressPageComplete(QStringLiteral(" a@b.example "), QStringLiteral("News")));
    EXPECT_FALSE(AddressPageComplete(QStringLiteral("a@b.example"), QStringLiteral("  ")));
    EXPECT_FALSE(AddressPageComplete(QStringLiteral(""), QStringLiteral("News")));
}

} // namespace
} // namespace calvetta::wizard
