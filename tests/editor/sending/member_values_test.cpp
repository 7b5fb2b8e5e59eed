// A member's values as the preview and the test message read them: a linked list's outside table in
// address order, its rows without an address left out, any address looked up, whole numbers without
// their ".0"; and the placeholders that stay as written when the values could not be read.
#include "editor/editor_world.h"
#include "editor/sending/member_values.h"
#include "platform/database/connect_string.h"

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
    // An address is a value, never part of the query.
    EXPECT_EQ(members.ValuesOf(*database, QStringLiteral("o'neil@example.org")), std::nullopt);

    const MemberValues bo{QStringLiteral("bo@example.org"),
                          members.ValuesOf(*database, QStringLiteral("bo@example.org"))};
    EXPECT_EQ(
        ExpandPlaceholders(QStringLiteral("[Mail] [EMAIL] [Name] [Score] ##LISTNAME## [Email]"), bo, list),
        QStringLiteral("bo@example.org bo@example.org Bo 42 Jazz [Email]"));
}

TEST(MemberValues, WithoutTheFieldValuesOnlyTheAddressIsFilledIn)
{
    storage::CListRecord list;
    list.main.name = QStringLiteral("Jazz");
    list.ext.fieldNames = {QStringLiteral("First")};
    const MemberValues unread{QStringLiteral("ann@example.org"), std::nullopt};
    EXPECT_EQ(ExpandPlaceholders(QStringLiteral("[EMAIL] [First] ##LISTNAME##"), unread, list),
              QStringLiteral("ann@example.org [First] ##LISTNAME##"));
    // A list with its own member table keeps its values as they are.
    const MemberValues read{QStringLiteral("ann@example.org"), QStringList{QStringLiteral("42.0")}};
    EXPECT_EQ(
        ExpandPlaceholders(QStringLiteral("[First] ##RID##"), read, list).section(QLatin1Char(' '), 0, 0),
        QStringLiteral("42.0"));
    EXPECT_NE(ExpandPlaceholders(QStringLiteral("##RID##"), read, list),
              ExpandPlaceholders(QStringLiteral("##RID##"), read, list));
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
