// The send mode's start on each database: the message copy, its list and its history found through the
// per-machine settings, and each reason why the scheduling cannot show.
#include "editor/scheduling_start.h"
#include "editor_world.h"
#include "platform/profile.h"

namespace calvetta::editor {
namespace {

class SchedulingStartTest : public ::testing::TestWithParam<testing::Backend>
{
protected:
    SchedulingStartTest() { world.StoreList({}); }

    // A copy of a message of the list, as the editor saves it for the send mode.
    QString SavedCopy(const QString& listId)
    {
        storage::CTmsgMessage message;
        message.m_strListId = listId;
        message.m_strListName = QStringLiteral("Jazz");
        message.m_strSubject = QStringLiteral("Autumn");
        message.m_strToForm = QStringLiteral("<[EMAIL]>");
        const QString path = world.DataFolder(QStringLiteral("temp/copy.msg9"));
        EXPECT_TRUE(message.Save(path));
        return path;
    }

    testing::EditorWorld world{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Backends, SchedulingStartTest, testing::kAllBackends, testing::BackendName);

TEST_P(SchedulingStartTest, FindsTheMessagesListAndItsHistory)
{
    const QString bern = QStringLiteral("[City]='Bern'");
    SubsetHistory history;
    history.Add(bern);
    ASSERT_TRUE(history.Save(SubsetHistory::PathFor(world.DataFolder(), testing::kListId)));

    auto started = StartScheduling(world.LocalSettings(), SavedCopy(testing::kListId));
    ASSERT_EQ(started.index(), 0u) << static_cast<int>(std::get<1>(started));
    const SchedulingStart& start = std::get<0>(started);
    EXPECT_EQ(start.list.main.name, QStringLiteral("Jazz"));
    EXPECT_EQ(start.message.m_strSubject, QStringLiteral("Autumn"));
    EXPECT_EQ(start.history.conditions(), QStringList{bern});
    ASSERT_NE(start.database, nullptr);
}

TEST_P(SchedulingStartTest, SaysWhyTheSchedulingCannotShow)
{
    const auto refusal = [](const std::variant<SchedulingStart, SchedulingRefusal>& started) {
        return started.index() == 1 ? std::optional(std::get<1>(started)) : std::nullopt;
    };
    const QString copy = SavedCopy(testing::kListId);

    // The list id matches exactly or not at all.
    EXPECT_EQ(refusal(StartScheduling(world.LocalSettings(), SavedCopy(QStringLiteral("l1")))),
              SchedulingRefusal::ListMissing);
    EXPECT_EQ(
        refusal(StartScheduling(world.LocalSettings(), world.DataFolder(QStringLiteral("temp/gone.msg9")))),
        SchedulingRefusal::MessageUnreadable);

    Profile settings(world.LocalSettings());
    ASSERT_TRUE(settings.Write(QStringLiteral("TAVO"), QStringLiteral("DBLINK"),
                               db::EmbeddedConnectString(world.DataFolder(QStringLiteral("gone.accdb")))));
    EXPECT_EQ(refusal(StartScheduling(world.LocalSettings(), copy)), SchedulingRefusal::ListMissing);

    ASSERT_TRUE(settings.Write(QStringLiteral("TAVO"), QStringLiteral("DATADIR"), QString()));
    EXPECT_EQ(refusal(StartScheduling(world.LocalSettings(), copy)), SchedulingRefusal::NoDataFolder);
}

} // namespace
} // namespace calvetta::editor
