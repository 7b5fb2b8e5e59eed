// The real service takes a mailing as the editor hands it over: a subset of the list, personalised, on
// each database. Only the members that the condition selects receive it, each with their own values.
#include "editor/mailing_handover.h"
#include "editor_world.h"
#include "storage/message_file.h"
#include "support/mail_servers.h"
#include "support/service_run.h"

#include <map>

namespace calvetta::editor {
namespace {

using testing::EditorMember;

class ServiceTakesHandoverTest : public ::testing::TestWithParam<testing::Backend>
{};

INSTANTIATE_TEST_SUITE_P(Backends, ServiceTakesHandoverTest, testing::kAllBackends, testing::BackendName);

TEST_P(ServiceTakesHandoverTest, ASubsetMailingReachesTheSelectedMembersOnly)
{
    testing::EditorWorld world(GetParam());
    testing::SmtpSink sink;
    const storage::CListRecord list = world.StoreList(
        {
            {QStringLiteral("ann@example.org"), QStringLiteral("Ann"), QStringLiteral("Bern")},
            {QStringLiteral("bea@example.org"), QStringLiteral("Bea"), QStringLiteral("Bern")},
            {QStringLiteral("cy@example.org"), QStringLiteral("Cy"), QStringLiteral("Oslo")},
            {QStringLiteral("dan@example.org"), QStringLiteral("Dan"), QStringLiteral("Bern"),
             storage::MemberStatus::Removed},
        },
        sink.port());

    storage::CTmsgMessage message;
    message.m_strListId = list.main.identifier;
    message.m_strSubject = QStringLiteral("Autumn in Bern");
    message.m_strToForm = QStringLiteral("\"[First]\" <[EMAIL]>");
    message.m_strText = QStringLiteral("Hello [First] in [City]!");
    ScheduleChoice choice;
    choice.openedAt = QDateTime::currentDateTime();
    choice.condition = QStringLiteral("[City]='Bern'");
    auto prepared = PrepareHandover(list, message, choice, world.database().dialect(),
                                    world.DataFolder(QStringLiteral("temp")));
    ASSERT_EQ(prepared.index(), 0u) << std::get<1>(prepared).Values();
    const HandoverOutcome outcome =
        CompleteHandover(world.database(), world.DataFolder(), std::get<0>(prepared));
    ASSERT_TRUE(outcome.scheduled()) << outcome.failure->Values();

    testing::ServiceRun service(world.LocalSettings(), world.DataFolder());
    service.Start();
    ASSERT_TRUE(service.WaitForPrompt()) << service.Output();
    const auto finished = [&] {
        storage::ATASKS tasks(world.database());
        return tasks.Open() && !tasks.IsEOF() &&
               tasks.STATUS == static_cast<std::int32_t>(storage::TaskStatus::Finished);
    };
    ASSERT_TRUE(testing::WaitUntil(finished)) << service.Output();

    std::map<QString, QByteArray> received;
    for (const testing::SinkMessage& mail : sink.ParsedMessages()) {
        ASSERT_EQ(mail.recipients.size(), 1);
        received.emplace(mail.recipients.front(), mail.message);
    }
    ASSERT_EQ(received.size(), 2u) << service.Output();
    EXPECT_TRUE(received[QStringLiteral("ann@example.org")].contains("Hello Ann in Bern!"));
    EXPECT_TRUE(received[QStringLiteral("bea@example.org")].contains("To: \"Bea\" <bea@example.org>"));
    EXPECT_TRUE(received[QStringLiteral("bea@example.org")].contains("Subject: Autumn in Bern"));
}

} // namespace
} // namespace calvetta::editor
