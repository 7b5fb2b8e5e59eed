#include "editor/subset_members.h"

#include "platform/database/condition.h"
#include "storage/list_record.h"
#include "storage/member_table.h"
#include "storage/records.h"
#include "storage/scheduled_mailing.h"

namespace calvetta::editor {

namespace {

constexpr std::int32_t kOutsideTable = 1; // EXTTYPE of a linked list

} // namespace

std::variant<QString, QString> SubsetSql(const storage::CListRecord& list, const db::Dialect& dialect,
                                         const QString& condition)
{
    using Result = std::variant<QString, QString>;
    if (condition.contains(QLatin1Char('\n')) || condition.contains(QLatin1Char('\r')))
        return Result(std::in_place_index<1>, QStringLiteral("The condition is not one line."));
    // The service would read the condition cut short, which could select other members.
    if (condition.size() > storage::kRecipientFilterChars)
        return Result(std::in_place_index<1>, QStringLiteral("The condition is longer than %1 characters.")
                                                  .arg(storage::kRecipientFilterChars));
    const bool linked = list.ext.kind == kOutsideTable;
    const QString named = linked ? condition : storage::RewriteForMemberTable(condition, list.ext.fieldNames);
    auto translated = db::TranslateCondition(named, dialect);
    if (const auto* refused = std::get_if<db::ConditionError>(&translated))
        return Result(std::in_place_index<1>, refused->reason);
    return Result(std::in_place_index<0>, std::get<QString>(std::move(translated)));
}

std::optional<QString> RefuseSubsetCondition(const storage::CListRecord& list, const db::Dialect& dialect,
                                             const QString& condition)
{
    const auto sql = SubsetSql(list, dialect, condition);
    if (sql.index() == 1)
        return std::get<1>(sql);
    return std::nullopt;
}

std::variant<qint64, QString> CountSubsetMembers(db::Connection& database, const storage::CListRecord& list,
                                                 const QString& condition)
{
    using Result = std::variant<qint64, QString>;
    if (list.ext.kind == kOutsideTable)
        return Result(std::in_place_index<1>,
                      QStringLiteral("The members of a linked list are not counted."));
    const auto sql = SubsetSql(list, database.dialect(), condition);
    if (sql.index() == 1)
        return Result(std::in_place_index<1>, std::get<1>(sql));
    const QString term = std::get<0>(sql);
    const QString query =
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?%3")
            .arg(database.Quote(list.memberTable), database.Quote(QStringLiteral("TAVO_STATUS")),
                 term.isEmpty() ? QString() : QStringLiteral(" AND ") + term);
    try {
        // A condition is the administrator's text: it reads, it never writes.
        db::Transaction transaction(database, db::TransactionKind::ReadOnly);
        const qint64 count =
            db::ToNumber(database.QueryValue(query, {static_cast<int>(storage::MemberStatus::Active)}));
        transaction.Commit();
        return Result(std::in_place_index<0>, count);
    } catch (const db::DatabaseError& error) {
        return Result(std::in_place_index<1>, error.message());
    }
}

} // namespace calvetta::editor
