// A member's values as the preview and the test message read them: a linked list's outside table in
// address order, its rows without an address left out, any address looked up, whole numbers without
// their ".0"; and the placeholders that stay as written when the values could not be read.
#include "editor/editor_world.h"
#include "editor/sending/member_values.h"
#include "platform/database/connect_string.h"
#include "platform/identifier.h"

namespace calvetta::editor {
namespace {

TEST(MemberValues, ALinkedListIsReadInAddressOrderFromItsOwnTable)
{
    testing::TempFolder folder;
    const QString file = folder.Path(QStringLiteral("outside.db"));
    {
        const auto outside = db::Connection::CreateEmbedded(file);
        outside->Execute(QStringLiteral("CREATE TABLE People (Mail TEXT, Name TEXT, Score TEXT)"));
        for (const auto& [mail, name, score] :
             {std::tuple{"bo@example.org", "Bo", "42.0"}, std::tuple{"al@example.org", "Al", "42.5"}})
            outside->Execute(QStringLiteral("INSERT INTO People VALUES (?, ?, ?)"),
                             {QString::fromUtf8(mail), QString::fromUtf8(name), QString::fromUtf8(score)});
        outside->Execute(QStringLiteral("INSERT INTO People VALUES (NULL, 'Nobody', '1')"));
    }
    storage::CListRecord list;
    list.main.name = QStringLiteral("Jazz");
    list.ext.kind = 1;
    list.ext.connectString = db::EmbeddedConnectString(file);
    list.ext.table = QStringLiteral("People");
    list.ext.emailColumn = QStringLiteral("Mail");
    list.ext.fieldNames = {QStringLiteral("Name"), QStringLiteral("Score")};

    const MemberSource members(list, QStringLiteral("unused"));
    const auto database = members.Open();
    EXPECT_EQ(members.AddressAt(*database, 1), QStringLiteral("al@example.org"));
    EXPECT_EQ(members.AddressAt(*database, 2), QStringLiteral("bo@example.org"));
    EXPECT_EQ(members.AddressAt(*database, 3), std::nullopt);
    EXPECT_EQ(members.AddressAt(*database, 0), std::nullopt);
    // An address is a value, never part of the query; one without a row has empty fields, and the
    // list's own placeholders are still filled.
    const MemberValues stranger{QStringLiteral("o'neil@example.org"),
                                members.ValuesOf(*database, QStringLiteral("o'neil@example.org"))};
    EXPECT_EQ(stranger.values, (QStringList{QString(), QString()}));
    EXPECT_EQ(ExpandPlaceholders(QStringLiteral("[Mail]|[Name]|[Score]|##LISTNAME##"), stranger, list),
              QStringLiteral("o'neil@example.org|||Jazz"));

    const MemberValues bo{QStringLiteral("bo@example.org"),
                          members.ValuesOf(*database, QStringLiteral("bo@example.org"))};
    EXPECT_EQ(
        ExpandPlaceholders(QStringLiteral("[Mail] [EMAIL] [Name] [Score] ##LISTNAME## [Email]"), bo, list),
        QStringLiteral("bo@example.org bo@example.org Bo 42 Jazz [Email]"));
}

// Values that could not be read: a list with fields gets the address alone, one without fields the
// list's placeholders too.
TEST(MemberValues, WithoutTheFieldValuesTheFieldsAndOnlyThemHoldTheListBack)
{
    storage::CListRecord list;
    list.main.name = QStringLiteral("Jazz");
    list.main.address = QStringLiteral("jazz@example.org");
    const MemberValues unread{QStringLiteral("ann@example.org"), std::nullopt};
    const QString text = QStringLiteral("[EMAIL] [First] ##LISTNAME## ##LISTEMAIL##");
    EXPECT_EQ(ExpandPlaceholders(text, unread, list),
              QStringLiteral("ann@example.org [First] Jazz jazz@example.org"));
    list.ext.fieldNames = {QStringLiteral("First")};
    EXPECT_EQ(ExpandPlaceholders(text, unread, list),
              QStringLiteral("ann@example.org [First] ##LISTNAME## ##LISTEMAIL##"));
    // A list with its own member table keeps its values as they are.
    const MemberValues read{QStringLiteral("ann@example.org"), QStringList{QStringLiteral("42.0")}};
    EXPECT_EQ(
        ExpandPlaceholders(QStringLiteral("[First] ##RID##"), read, list).section(QLatin1Char(' '), 0, 0),
        QStringLiteral("42.0"));
    EXPECT_NE(ExpandPlaceholders(QStringLiteral("##RID##"), read, list),
              ExpandPlaceholders(QStringLiteral("##RID##"), read, list));
}

// The id's first word is the low word of the local time counted in 100 ns steps since 1601.
TEST(MemberValues, TheRidStartsWithTheLowWordOfTheTimeSince1601)
{
    EXPECT_EQ(MakeRid(0x01DA0F001A2B3C4DULL).section(QLatin1Char('.'), 0, 0), QStringLiteral("1A2B3C4D"));
    const auto before = static_cast<quint32>(IntervalsSince1601(QDateTime::currentDateTime()));
    bool read = false;
    const quint32 stamp = MakeRid().section(QLatin1Char('.'), 0, 0).toUInt(&read, 16);
    const auto after = static_cast<quint32>(IntervalsSince1601(QDateTime::currentDateTime()));
    ASSERT_TRUE(read);
    // The word runs over every seven minutes; the wrapped difference stays small all the same.
    EXPECT_LE(stamp - before, after - before);
}

TEST(MemberValues, OnlyWholeNumbersLoseTheirPointZero)
{
    const std::pair<const char*, const char*> cases[] = {
        {"42.0", "42"},   {"1.0", "1"}, {"4.20", "4.20"}, {"-3.0", "-3.0"},
        {"A1.0", "A1.0"}, {".0", ".0"}, {"42", "42"},
    };
    for (const auto& [value, shown] : cases)
        EXPECT_EQ(TrimPointZero(QString::fromUtf8(value)), QString::fromUtf8(shown)) << value;
}

} // namespace
} // namespace calvetta::editor
