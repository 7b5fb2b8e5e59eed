// Provider detection through the address page, with a resolver the test answers: a known provider
// fills both server pages without a look-up, a webmail address keeps the page with the servers emptied,
// other domains are probed (the probe names once for the page), and a sheet closed while the look-ups
// are slow ends at once instead of finishing them.
#include "wizard/pages/list_address_page.h"
#include "wizard/pages/new_list_sheet.h"
#include "wizard_world.h"

#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <thread>

#include <QCheckBox>
#include <QProgressBar>
#include <QTest>

namespace calvetta::testing {
namespace {

using namespace wizard;
using namespace std::chrono_literals;

// Answers from a table, from the detection's own thread; each look-up can be made slow.
class TestResolver : public HostResolver
{
public:
    QString Lookup(const QString& host, std::chrono::milliseconds) override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_asked << host;
        }
        // It is told nothing of a cancel, as a real look-up is not: it just takes its time.
        for (auto waited = 0ms; waited < slowness; waited += 10ms)
            std::this_thread::sleep_for(10ms);
        const auto found = answers.find(host);
        return found != answers.end() ? found->second : QString();
    }
    QStringList Asked() const
    {
        const std::lock_guard lock(m_mutex);
        return m_asked;
    }
    void Forget()
    {
        const std::lock_guard lock(m_mutex);
        m_asked.clear();
    }

    std::map<QString, QString> answers;
    std::chrono::milliseconds slowness{0};

private:
    mutable std::mutex m_mutex;
    QStringList m_asked;
};

class AddressPage : public ::testing::TestWithParam<Language>
{
protected:
    struct Result
    {
        QString incoming, outgoing;
    };

    AddressPage()
    {
        auto owned = std::make_unique<TestResolver>();
        resolver = owned.get();
        sheet.data().resolver = std::move(owned);
        if (!sheet.page(IncomingServerPage))
            sheet.AddPage(IncomingServerPage,
                          new WizardPage(world.run, "standInPage", Text::NewListSheetTitle));
        page = dynamic_cast<Wizard2*>(sheet.Page(ListAddressPage));
        page->showResult = [this](InfoAutodetect& box) {
            results.push_back({box.IncomingText(), box.OutgoingText()});
            box.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));
            const QString shots = qEnvironmentVariable("CALVETTA_SHOTS");
            if (!shots.isEmpty() && results.size() == 1)
                box.grab().save(QStringLiteral("%1/wizard-%2-detected-%3.png")
                                    .arg(shots, LanguageCode(world.language), shotName));
            box.accept();
        };
        // From the first page, as a user comes, so that Back is there.
        sheet.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        Type(sheet, "listNameEdit", QStringLiteral("Birds"));
        Next(sheet);
        EXPECT_EQ(sheet.currentId(), ListAddressPage);
    }

    // Types the address and the sender name and presses Next; true once the result box was shown.
    bool Detect(const QString& address)
    {
        Type(sheet, "addressEdit", address);
        Type(sheet, "friendlyNameEdit", QStringLiteral("Birds of the coast"));
        const size_t before = results.size();
        Next(sheet);
        return QTest::qWaitFor([&] { return results.size() > before; }, 20'000);
    }
    const QString& T(Text text) const { return world.run.T(text); }

    WizardWorld world{GetParam()};
    NewListSheet sheet{world.run};
    TestResolver* resolver = nullptr;
    Wizard2* page = nullptr;
    std::vector<Result> results;
    QString shotName = QStringLiteral("servers");
};

TEST_P(AddressPage, AKnownProviderFillsBothServersWithoutALookUp)
{
    world.Shoot(sheet, QStringLiteral("list-address-empty"));
    ASSERT_TRUE(Detect(QStringLiteral("Birds@GMail.com")));
    EXPECT_TRUE(resolver->Asked().isEmpty());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].incoming, QStringLiteral("imap.gmail.com"));
    EXPECT_EQ(results[0].outgoing, QStringLiteral("smtp.gmail.com"));
    const WizardContext& servers = sheet.data().servers;
    EXPECT_EQ(servers.incoming.server, QStringLiteral("imap.gmail.com"));
    EXPECT_EQ(servers.incoming.type, MailboxType::ImapTls);
    EXPECT_EQ(servers.incoming.port, 993);
    EXPECT_EQ(servers.outgoing.server, QStringLiteral("smtp.gmail.com"));
    EXPECT_EQ(servers.outgoing.mode, storage::SmtpMode::Ssl);
    EXPECT_EQ(servers.outgoing.port, 465);
    EXPECT_EQ(sheet.currentId(), IncomingServerPage);
    EXPECT_EQ(sheet.data().draft.address, QStringLiteral("Birds@GMail.com")) << "kept as typed";
}

TEST_P(AddressPage, AWebmailAddressEmptiesTheServersAndStays)
{
    shotName = QStringLiteral("webmail");
    sheet.data().servers.incoming.server = QStringLiteral("typed.example");
    sheet.data().servers.outgoing.server = QStringLiteral("typed.example");
    ASSERT_TRUE(Detect(QStringLiteral("birds@outlook.com")));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].incoming, T(Text::AutodetectWebmail));
    EXPECT_EQ(results[0].outgoing, T(Text::AutodetectWebmail));
    EXPECT_TRUE(sheet.data().servers.incoming.server.isEmpty());
    EXPECT_TRUE(sheet.data().servers.outgoing.server.isEmpty());
    EXPECT_TRUE(resolver->Asked().isEmpty());
    EXPECT_EQ(sheet.currentId(), ListAddressPage);
    EXPECT_TRUE(sheet.button(QWizard::NextButton)->isEnabled());
    EXPECT_TRUE(sheet.button(QWizard::BackButton)->isEnabled());
    EXPECT_TRUE(Find<QCheckBox>(sheet, "autodetectCheck").isChecked());
    EXPECT_FALSE(Find<QProgressBar>(sheet, "detectionProgress").isVisible());

    // Next detects again, for the same address as for a new one.
    ASSERT_TRUE(Detect(QStringLiteral("birds@outlook.com")));
    EXPECT_EQ(sheet.currentId(), ListAddressPage);
}

TEST_P(AddressPage, AnotherDomainIsProbedAndItsProbeNamesAskedOnce)
{
    resolver->answers = {{QStringLiteral("imap.birds.test"), QStringLiteral("192.0.2.1")},
                         {QStringLiteral("smtp.birds.test"), QStringLiteral("192.0.2.2")}};
    Type(sheet, "addressEdit", QStringLiteral("news@birds.test"));
    Type(sheet, "friendlyNameEdit", QStringLiteral("Birds"));
    Next(sheet);
    // While it runs the page and its buttons are off, and the progress shows.
    EXPECT_FALSE(sheet.button(QWizard::NextButton)->isEnabled());
    EXPECT_FALSE(sheet.button(QWizard::BackButton)->isEnabled());
    EXPECT_FALSE(page->isEnabled());
    EXPECT_TRUE(Find<QProgressBar>(sheet, "detectionProgress").isVisible());
    world.Shoot(sheet, QStringLiteral("list-address-detecting"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !results.empty(); }, 20'000));

    EXPECT_EQ(results[0].incoming, QStringLiteral("imap.birds.test"));
    EXPECT_EQ(results[0].outgoing, QStringLiteral("smtp.birds.test"));
    EXPECT_EQ(sheet.data().servers.incoming.type, MailboxType::ImapTls);
    EXPECT_EQ(sheet.currentId(), IncomingServerPage);
    const QStringList first = resolver->Asked();
    EXPECT_EQ(first.filter(QStringLiteral(".invalid")).size(), 9);
    EXPECT_FALSE(first.contains(QStringLiteral("securepop.birds.test"))) << "an IMAP name was found";

    // Back to the address, one that nothing answers for: no probe names, and the box says so.
    Back(sheet);
    resolver->Forget();
    ASSERT_TRUE(Detect(QStringLiteral("news@quiet.test")));
    EXPECT_TRUE(resolver->Asked().filter(QStringLiteral(".invalid")).isEmpty());
    EXPECT_EQ(resolver->Asked().size(), 18) << "six names each for IMAP, POP and SMTP";
    EXPECT_EQ(results[1].incoming, T(Text::AutodetectNoIncoming));
    EXPECT_EQ(results[1].outgoing, T(Text::AutodetectNoOutgoing));
    EXPECT_TRUE(sheet.data().servers.incoming.server.isEmpty());
    EXPECT_EQ(sheet.data().servers.incoming.type, MailboxType::Pop3Tls);
    EXPECT_EQ(sheet.data().servers.incoming.port, 995);
}

TEST_P(AddressPage, WithoutDetectionNextGoesOnAndLeavesTheServers)
{
    sheet.data().servers.incoming.server = QStringLiteral("typed.example");
    Find<QCheckBox>(sheet, "autodetectCheck").click();
    Type(sheet, "addressEdit", QStringLiteral("  news@birds.test "));
    Type(sheet, "friendlyNameEdit", QStringLiteral("   "));
    EXPECT_FALSE(sheet.button(QWizard::NextButton)->isEnabled()) << "a sender name of blanks is none";
    Type(sheet, "friendlyNameEdit", QStringLiteral(" Birds "));
    Next(sheet);
    EXPECT_EQ(sheet.currentId(), IncomingServerPage);
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(resolver->Asked().isEmpty());
    EXPECT_EQ(sheet.data().servers.incoming.server, QStringLiteral("typed.example"));
    EXPECT_EQ(sheet.data().draft.address, QStringLiteral("news@birds.test"));
    EXPECT_EQ(sheet.data().draft.friendlyName, QStringLiteral("Birds"));
}

TEST_P(AddressPage, ClosingTheSheetDuringSlowLookUpsEndsTheDetection)
{
    // 27 look-ups of half a second each would keep a detection busy for over 13 s.
    resolver->slowness = 500ms;
    Type(sheet, "addressEdit", QStringLiteral("news@slow.test"));
    Type(sheet, "friendlyNameEdit", QStringLiteral("Birds"));
    Next(sheet);
    ASSERT_TRUE(QTest::qWaitFor([&] { return resolver->Asked().size() >= 2; }, 10'000));
    sheet.reject();
    const qsizetype askedAtClose = resolver->Asked().size();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_FALSE(page->Task().Running());
    QTest::qWait(100);
    EXPECT_LE(resolver->Asked().size(), askedAtClose) << "no look-up after the close returned";
    EXPECT_LE(askedAtClose, 4);
    EXPECT_TRUE(results.empty()) << "the ended detection shows nothing";
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, AddressPage, ::testing::Values(Language::English, Language::German),
                         [](const auto& info) { return LanguageCode(info.param).toStdString(); });

} // namespace
} // namespace calvetta::testing
