// What the viewer reads of a list on each database: its tabs and the editor's condition select the
// members, a condition that is no one expression is refused, pages follow one another by address
// without a gap, a linked list's outside rows carry the status its member table gives them, and a
// member is added, changed and deleted as the service would store it.
#include "members/member_changes.h"
#include "members/member_model.h"
#include "members/member_pages.h"
#include "members_world.h"
#include "platform/clock.h"
#include "storage/member_table.h"

namespace calvetta::members {
namespace {

using namespace Qt::Literals::StringLiterals;

using storage::MemberStatus;
using testing::Member;
using testing::MembersWorld;

QStringList Addresses(const std::vector<MemberEntry>& entries)
{
    QStringList addresses;
    for (const MemberEntry& entry : entries)
        addresses << entry.address;
    return addresses;
}

class MemberPagesTest : public ::testing::TestWithParam<testing::Backend>
{
protected:
    MemberPagesTest()
    {
        world.AddMembers({{u"ann@example.org"_s, u"Ann"_s, u"Bern"_s},
                          {u"bea@example.org"_s, u"Bea"_s, u"Oslo"_s, MemberStatus::Removed},
                          {u"cy@example.org"_s, u"Cy"_s, u"Bern"_s, MemberStatus::Returned},
                          {u"dan@example.org"_s, u"Dan"_s, u"Bern"_s},
                          {u"eve@example.org"_s, u"Eve"_s, u"Rom"_s, MemberStatus::AwaitingConfirmation}});
    }

    MemberPages Pages(ViewerTab tab, const QString& condition = {})
    {
        auto made = MemberPages::Make(world.regular, tab, condition, world.database(), nullptr);
        EXPECT_EQ(made.index(), 0u) << condition.toStdString();
        return std::get<MemberPages>(std::move(made));
    }

    MembersWorld world{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Backends, MemberPagesTest, testing::kAllBackends, testing::BackendName);

TEST_P(MemberPagesTest, TabsAndConditionsSelectTheMembers)
{
    const std::tuple<ViewerTab, QString, QStringList> cases[] = {
        {ViewerTab::All,
         u""_s,
         {u"ann@example.org"_s, u"bea@example.org"_s, u"cy@example.org"_s, u"dan@example.org"_s,
          u"eve@example.org"_s}},
        {ViewerTab::Subscribed, u""_s, {u"ann@example.org"_s, u"dan@example.org"_s}},
        {ViewerTab::Removed, u""_s, {u"bea@example.org"_s}},
        {ViewerTab::Returned, u""_s, {u"cy@example.org"_s}},
        {ViewerTab::All,
         u"[City]='Bern'"_s,
         {u"ann@example.org"_s, u"cy@example.org"_s, u"dan@example.org"_s}},
        {ViewerTab::Subscribed, u"[City]='bern' AND [First]<>'Dan'"_s, {u"ann@example.org"_s}},
        {ViewerTab::Subscribed,
         u"[City]='Bern' OR [City]='Oslo'"_s,
         {u"ann@example.org"_s, u"dan@example.org"_s}},
        {ViewerTab::All, u"[EMAIL] LIKE 'e%'"_s, {u"eve@example.org"_s}},
    };
    for (const auto& [tab, condition, expected] : cases) {
        SCOPED_TRACE(condition.toStdString());
        const MemberPages pages = Pages(tab, condition);
        EXPECT_EQ(Addresses(pages.Page(std::nullopt, 100)), expected);
        EXPECT_EQ(pages.Count(), expected.size());
    }
    const std::vector<MemberEntry> first = Pages(ViewerTab::Subscribed).Page(std::nullopt, 1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].fields, (QStringList{u"Ann"_s, u"Bern"_s}));
    EXPECT_EQ(first[0].status, 0);
}

TEST_P(MemberPagesTest, AConditionThatIsNoOneExpressionIsRefused)
{
    for (const char* condition : {"[City]='Bern'; DELETE FROM TAVO_L1", "[City]='Bern' -- rest",
                                  "([City]='Bern'", "[City]='Bern') OR (1=1"}) {
        SCOPED_TRACE(condition);
        const auto made = MemberPages::Make(world.regular, ViewerTab::All, QString::fromUtf8(condition),
                                            world.database(), nullptr);
        ASSERT_EQ(made.index(), 1u);
        EXPECT_FALSE(std::get<1>(made).reason.isEmpty());
    }
    EXPECT_EQ(world.Members().size(), 5);
}

TEST_P(MemberPagesTest, PagesFollowOneAnotherByAddress)
{
    const MemberPages pages = Pages(ViewerTab::All);
    QStringList read;
    std::optional<QString> after;
    for (int page = 0; page < 10; ++page) {
        const std::vector<MemberEntry> entries = pages.Page(after, 2);
        read << Addresses(entries);
        if (entries.size() < 2)
            break;
        after = entries.back().address;
    }
    EXPECT_EQ(read, (QStringList{u"ann@example.org"_s, u"bea@example.org"_s, u"cy@example.org"_s,
                                 u"dan@example.org"_s, u"eve@example.org"_s}));
}

TEST_P(MemberPagesTest, ALinkedListShowsItsOutsideRowsWithTheStatusItsMemberTableGives)
{
    world.AddLinkedList({{u"zed@example.org"_s, u"Zed"_s},
                         {u"Amy@Example.org"_s, u"Amy"_s},
                         {u"kim@example.org"_s, u"Kim"_s}},
                        {{u"kim@example.org"_s, u""_s, u""_s, MemberStatus::Removed},
                         {u"amy@example.org"_s, u""_s, u""_s, MemberStatus::Returned}});
    auto outside = db::Connection::OpenLinked(world.linked.ext.connectString, world.linked.ext.table);
    const auto read = [&](ViewerTab tab) {
        auto made = MemberPages::Make(world.linked, tab, {}, world.database(), outside.get());
        EXPECT_EQ(made.index(), 0u);
        const MemberPages& pages = std::get<MemberPages>(made);
        EXPECT_TRUE(pages.readOnly());
        QStringList shown;
        for (const MemberEntry& entry : pages.Page(std::nullopt, 1 /* one a page: the filter reads on */))
            shown << entry.address + QLatin1Char(' ') + QString::number(entry.status) + QLatin1Char(' ') +
                         entry.fields.value(0);
        return shown;
    };
    EXPECT_EQ(read(ViewerTab::All), QStringList{u"Amy@Example.org 2 Amy"_s});
    EXPECT_EQ(read(ViewerTab::Subscribed), QStringList{u"zed@example.org 0 Zed"_s});
    EXPECT_EQ(read(ViewerTab::Removed), QStringList{u"kim@example.org 1 "_s});

    auto conditioned = MemberPages::Make(world.linked, ViewerTab::All, QStringLiteral("[Name] = 'Kim'"),
                                         world.database(), outside.get());
    ASSERT_EQ(conditioned.index(), 0u);
    EXPECT_EQ(Addresses(std::get<MemberPages>(conditioned).Page(std::nullopt, 10)),
              QStringList{u"kim@example.org"_s});
}

TEST_P(MemberPagesTest, OneMemberIsAddedChangedAndDeletedAsTheServiceStoresIt)
{
    db::Connection& database = world.database();
    const QString table = world.regular.memberTable;
    struct Case
    {
        QString what;
        std::function<ChangeOutcome()> change;
        ChangeResult result;
    } cases[] = {
        {u"add, lower-cased"_s,
         [&] {
             return AddMember(database, table,
                              {u" New@Example.ORG "_s, MemberStatus::Active, {u"N"_s, u"Genf"_s}});
         },
         ChangeResult::Done},
        {u"add a taken address"_s,
         [&] {
             return AddMember(database, table, {u"ANN@example.org"_s, MemberStatus::Active, {}});
         },
         ChangeResult::AddressTaken},
        {u"add no address"_s,
         [&] {
             return AddMember(database, table, {u"ann at example"_s, MemberStatus::Active, {}});
         },
         ChangeResult::BadAddress},
        {u"add a name with the address"_s,
         [&] {
             return AddMember(database, table, {u"Ann <x@example.org>"_s, MemberStatus::Active, {}});
         },
         ChangeResult::BadAddress},
        {u"add two addresses run together"_s,
         [&] {
             return AddMember(database, table, {u"x@example.org,y@example.org"_s, MemberStatus::Active, {}});
         },
         ChangeResult::BadAddress},
        {u"add a doubled @"_s,
         [&] {
             return AddMember(database, table, {u"z@@example.org"_s, MemberStatus::Active, {}});
         },
         ChangeResult::BadAddress},
        {u"change to another's address"_s,
         [&] {
             return ChangeMember(database, table, u"dan@example.org"_s,
                                 {u"ann@example.org"_s, MemberStatus::Active, {}});
         },
         ChangeResult::AddressTaken},
        {u"change address, status and fields"_s,
         [&] {
             return ChangeMember(database, table, u"bea@example.org"_s,
                                 {u"Bee@example.org"_s, MemberStatus::Active, {u"Bee"_s, u"Wien"_s}});
         },
         ChangeResult::Done},
        {u"change one that is gone"_s,
         [&] {
             return ChangeMember(database, table, u"nobody@example.org"_s,
                                 {u"nobody@example.org"_s, MemberStatus::Active, {}});
         },
         ChangeResult::NotFound},
        {u"delete"_s, [&] { return DeleteMember(database, table, u"CY@example.org"_s); }, ChangeResult::Done},
        {u"delete one that is gone"_s, [&] { return DeleteMember(database, table, u"cy@example.org"_s); },
         ChangeResult::NotFound},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what.toStdString());
        EXPECT_EQ(each.change().result, each.result);
    }
    EXPECT_EQ(world.Members(), (QStringList{u"ann@example.org 0 Ann Bern"_s, u"bee@example.org 0 Bee Wien"_s,
                                            u"dan@example.org 0 Dan Bern"_s, u"eve@example.org 3 Eve Rom"_s,
                                            u"new@example.org 0 N Genf"_s}));
}

// The service may have stored an address that the viewer would refuse to take: its member can still be
// changed, as long as its address stays.
TEST_P(MemberPagesTest, AMemberWithAnAddressTheViewerRefusesCanStillBeChanged)
{
    db::Connection& database = world.database();
    const QString table = world.regular.memberTable;
    world.AddMembers({{u"x@example.org,y@example.org"_s, u"X"_s, u"Bern"_s}});
    EXPECT_EQ(ChangeMember(database, table, u"x@example.org,y@example.org"_s,
                           {u"x@example.org,y@example.org"_s, MemberStatus::Removed, {u"X"_s, u"Genf"_s}})
                  .result,
              ChangeResult::Done);
    EXPECT_EQ(ChangeMember(database, table, u"x@example.org,y@example.org"_s,
                           {u"z@@example.org"_s, MemberStatus::Active, {}})
                  .result,
              ChangeResult::BadAddress);
}

TEST_P(MemberPagesTest, TheDateMovesOnlyWhenTheStatusChanges)
{
    db::Connection& database = world.database();
    const QString table = world.regular.memberTable;
    const auto dateOf = [&](const QString& address) {
        storage::Database row(database);
        return row.FindMember(table, address) ? row.TAVO_DATE : std::int64_t{-1};
    };
    const QDateTime monday(QDate(2026, 3, 2), QTime(9, 0));
    std::int64_t added = 0;
    {
        const Clock::Override clock(monday);
        ASSERT_EQ(AddMember(database, table, {u"joe@example.org"_s, MemberStatus::Active, {u"Joe"_s}}).result,
                  ChangeResult::Done);
        added = dateOf(u"joe@example.org"_s);
    }
    {
        const Clock::Override clock(monday.addDays(1));
        ASSERT_EQ(ChangeMember(database, table, u"joe@example.org"_s,
                               {u"jo@example.org"_s, MemberStatus::Active, {u"Jo"_s, u"Bern"_s}})
                      .result,
                  ChangeResult::Done);
        EXPECT_EQ(dateOf(u"jo@example.org"_s), added) << "only the address and fields changed";
    }
    const Clock::Override clock(monday.addDays(2));
    ASSERT_EQ(ChangeMember(database, table, u"jo@example.org"_s,
                           {u"jo@example.org"_s, MemberStatus::Removed, {u"Jo"_s, u"Bern"_s}})
                  .result,
              ChangeResult::Done);
    EXPECT_EQ(dateOf(u"jo@example.org"_s), added + 2 * 24 * 3600);
}

// A million members: the table opens with one page read, and the next comes only when asked for.
TEST(MemberModelTest, AMillionMembersOpenWithOnePageRead)
{
    MembersWorld world;
    constexpr int kMillion = 1'000'000;
    {
        db::Transaction transaction(world.database(), db::TransactionKind::Write);
        for (int i = 0; i < kMillion; ++i)
            world.database().Execute(
                QStringLiteral(
                    "INSERT INTO TAVO_L1 (TAVO_EMAIL, TAVO_STATUS) VALUES (?, 0)") /* embedded only */,
                {QStringLiteral("m%1@example.org").arg(i, 7, 10, QLatin1Char('0'))});
        transaction.Commit();
    }
    auto made = MemberPages::Make(world.regular, ViewerTab::All, {}, world.database(), nullptr);
    ASSERT_EQ(made.index(), 0u);
    const MemberPages& pages = std::get<MemberPages>(made);
    storage::LanguageTexts texts;
    MemberModel model(pages, texts, QLocale(QLocale::English));
    EXPECT_EQ(model.rowCount(), 0);
    ASSERT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), MemberModel::kPageSize);
    EXPECT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 2 * MemberModel::kPageSize);
    EXPECT_EQ(model.entry(MemberModel::kPageSize).address, QStringLiteral("m0000200@example.org"));
    EXPECT_EQ(pages.Count(), kMillion);
}

} // namespace
} // namespace calvetta::members
