#include "editor/subset_condition.h"

#include "storage/list_record.h"

#include <algorithm>

namespace calvetta::editor {

namespace {

constexpr std::int32_t kOutsideTable = 1; // EXTTYPE of a linked list

bool IsLinked(const storage::CListRecord& list)
{
    return list.ext.kind == kOutsideTable;
}

const OperatorEntry& EntryOf(SubsetOperator op)
{
    return *std::find_if(kSubsetOperators.begin(), kSubsetOperators.end(),
                         [op](const OperatorEntry& entry) { return entry.op == op; });
}

// What follows the field for the operator and the row's value.
QString Rendering(SubsetOperator op, const QString& value)
{
    // Only the whole value of IN is trimmed: blanks around a comma belong to the values.
    const QString v =
        op == SubsetOperator::In ? value.trimmed().replace(QLatin1Char(','), QStringLiteral("','")) : value;
    return QString::fromLatin1(EntryOf(op).rendering).arg(v);
}

} // namespace

// There is no blank before "=", "<>" and their quote, and none between LIKE and its quote: conditions in
// the history were written so, and the same condition must compare equal to them.
const std::array<OperatorEntry, 9> kSubsetOperators = {{
    {SubsetOperator::Equals, "= string", "='%1'"},
    {SubsetOperator::NotEquals, "<> string", "<>'%1'"},
    {SubsetOperator::EndsWith, "LIKE %string", " LIKE'%%1'"},
    {SubsetOperator::StartsWith, "LIKE string%", " LIKE'%1%'"},
    {SubsetOperator::Contains, "LIKE %string%", " LIKE'%%1%'"},
    {SubsetOperator::NotEndsWith, "NOT LIKE %string", " NOT LIKE'%%1'"},
    {SubsetOperator::NotStartsWith, "NOT LIKE string%", " NOT LIKE'%1%'"},
    {SubsetOperator::NotContains, "NOT LIKE %string%", " NOT LIKE'%%1%'"},
    {SubsetOperator::In, "IN string1,string2,...", " IN('%1')"},
}};

std::optional<SubsetOperator> OperatorOfEntry(const QString& entry)
{
    // Whole texts: "LIKE %string" is also the beginning of "LIKE %string%".
    for (const OperatorEntry& known : kSubsetOperators)
        if (entry == QLatin1String(known.entry))
            return known.op;
    return std::nullopt;
}

bool SubsetRow::present() const
{
    return !field.isEmpty() && field != QLatin1String(kNoField);
}

QString BuildCondition(const SubsetRows& rows)
{
    QStringList parts;
    if (rows.newOnly)
        parts << QLatin1String(kNewMembersOnly);
    for (const SubsetRow& row : rows.rows)
        if (row.present())
            parts << row.field + Rendering(row.op, row.value);
    return parts.join(QStringLiteral(" AND "));
}

QString CleanSubsetValue(const QString& value)
{
    QString cleaned = value;
    cleaned.remove(QLatin1Char('\''));
    cleaned.remove(QLatin1Char('"'));
    cleaned.remove(QLatin1Char('\\'));
    return cleaned;
}

bool StartsWithNewOnly(const QString& condition)
{
    return condition.trimmed().startsWith(QLatin1String(kNewMembersOnly));
}

QStringList SubsetFieldEntries(const storage::CListRecord& list)
{
    QStringList entries{QLatin1String(kNoField)};
    if (!IsLinked(list)) {
        entries << QStringLiteral("[TAVO_EMAIL]");
        for (const QString& name : list.ext.fieldNames)
            entries << QLatin1Char('[') + name + QLatin1Char(']');
    }
    // As a sorted combo box orders them: without regard to case.
    std::sort(entries.begin(), entries.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return entries;
}

QString SubsetPrefix(const storage::CListRecord& list)
{
    return IsLinked(list) ? QStringLiteral("WHERE [%1] IS NOT NULL AND").arg(list.ext.emailColumn)
                          : QStringLiteral("WHERE [TAVO_STATUS]=0 AND");
}

QString LinkedFieldHint(const storage::CListRecord& list, const QString& lead)
{
    QString hint = lead + QLatin1Char('[') + list.ext.emailColumn + QStringLiteral("]; ");
    for (const QString& name : list.ext.fieldNames)
        hint += QLatin1Char('[') + name + QStringLiteral("]; ");
    return hint;
}

} // namespace calvetta::editor
