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

std::variant<QString, Reason> SubsetSql(const storage::CListRecord& list, const db::Dialect& dialect,
                                        const QString& condition)
{
    using Result = std::variant<QString, Reason>;
    if (condition.contains(QLatin1Char('\n')) || condition.contains(QLatin1Char('\r')))
        return Result(Reason::Of(Text::ReasonConditionNotOneLine));
    // The service would read the condition cut short, which could select other members.
    if (condition.size() > storage::kRecipientFilterChars)
        return Result(
            Reason::Of(Text::ReasonConditionTooLong, {QString::number(storage::kRecipientFilterChars)}));
    const bool linked = list.ext.kind == kOutsideTable;
    const QString named = linked ? condition : storage::RewriteForMemberTable(condition, list.ext.fieldNames);
    auto translated = db::TranslateCondition(named, dialect);
    if (const auto* refused = std::get_if<db::ConditionError>(&translated))
        return Result(Reason::AsGiven(refused->reason));
    return Result(std::in_place_index<0>, std::get<QString>(std::move(translated)));
}

std::optional<Reason> RefuseSubsetCondition(const storage::CListRecord& list, const db::Dialect& dialect,
                                            const QString& condition)
{
    const auto sql = SubsetSql(list, dialect, condition);
    if (sql.index() == 1)
        return std::get<1>(sql);
    return std::nullopt;
}

std::variant<qint64, Reason> CountSubsetMembers(db::Connection& database, const storage::CListRecord& list,
                                                const QString& condition)
{
    using Result = std::variant<qint64, Reason>;
    if (list.ext.kind == kOutsideTable)
        return Result(Reason::Of(Text::ReasonLinkedNotCounted));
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
        return Result(Reason::AsGiven(error.message()));
    }
}

} // namespace calvetta::editor
