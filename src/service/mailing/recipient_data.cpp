#include "service/mailing/recipient_data.h"

#include "service/mailing/job_message.h"
#include "service/mailing/recipient_source.h"
#include "storage/list_record.h"
#include "storage/table.h"

#include <algorithm>

namespace calvetta::service {

namespace {

// The custom fields that the member table has columns for.
constexpr int kMaxCustomFields = 15;

} // namespace

// The member table's own statements, one each, rather than a recordset that reads every column and
// writes back what changed: this runs for every recipient of a mailing. A table holds its addresses in
// lower case, as storage::Database writes and seeks them.
MemberTableData::MemberTableData(const storage::CListRecord& list, db::Connection& database)
    : m_database(database)
{
    const int count = std::clamp(list.ext.fieldCount, 0, kMaxCustomFields);
    QStringList columns{database.Quote(QStringLiteral("TAVO_EMAIL"))};
    for (int i = 0; i < count; ++i)
        columns << database.Quote(QStringLiteral("TAVO_F%1").arg(i));
    const QString table = database.Quote(list.memberTable);
    const QString email = database.Quote(QStringLiteral("TAVO_EMAIL"));
    const QString received = database.Quote(QStringLiteral("TAVO_RCVD"));
    m_lookup =
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(columns.join(QLatin1Char(',')), table, email);
    m_count =
        QStringLiteral("UPDATE %1 SET %2 = COALESCE(%2, 0) + 1 WHERE %3 = ?").arg(table, received, email);
}

std::optional<QStringList> MemberTableData::Fields(const QString& address)
{
    std::optional<QStringList> fields;
    try {
        m_database.Query(m_lookup, {address.toLower()}, [&](const db::Row& row) {
            fields.emplace();
            for (std::size_t i = 1; i < row.size(); ++i)
                *fields << db::ToText(row[i]);
            return false;
        });
    } catch (const db::DatabaseError& error) {
        // Only a row that the statement cannot read as written is a recipient without data; any other
        // failure may pass, and the recipients after this one must not be counted as failed meanwhile.
        if (!error.StatementRefused())
            throw;
        return std::nullopt;
    }
    // A text longer than a column holds is never cut: such a row cannot be read.
    if (fields && std::any_of(fields->begin(), fields->end(),
                              [](const QString& field) { return field.size() > storage::kBoundTextLimit; }))
        return std::nullopt;
    return fields;
}

void MemberTableData::CountDelivery(const QString& address)
{
    try {
        m_database.Execute(m_count, {address.toLower()});
    } catch (const db::DatabaseError&) {
        // The count is the member's statistics, not the mailing's: the mailing goes on.
    }
}

LinkedData::LinkedData(const storage::CListRecord& list, OutsideDatabase& outside, MailingReporter& reporter)
    : m_list(list), m_outsideDatabase(outside), m_reporter(reporter)
{}

bool LinkedData::Begin()
{
    m_outside = m_outsideDatabase.Get();
    if (!m_outside)
        m_reporter.WriteLastError(m_outsideDatabase.Failure());
    return m_outside != nullptr;
}

std::optional<QStringList> LinkedData::Fields(const QString& address)
{
    return FetchLinkedValues(*m_outside, m_list, address);
}

std::unique_ptr<RecipientData> MakeRecipientData(const storage::CListRecord& list, db::Connection& database,
                                                 OutsideDatabase& outside, MailingReporter& reporter)
{
    if (IsLinkedList(list))
        return std::make_unique<LinkedData>(list, outside, reporter);
    return std::make_unique<MemberTableData>(list, database);
}

} // namespace calvetta::service
