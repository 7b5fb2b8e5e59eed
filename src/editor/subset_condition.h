// The member condition of a mailing to a subset of a list, as the subset builder makes it from two rows
// of field, operator and value and the new-members switch, for example
//   [TAVO_RCVD]=0 AND [TAVO_EMAIL] LIKE'%abc%'
// The condition is a fragment of a where-clause over the list's members; the service adds its own fixed
// part (active members, or a linked list's addresses that are there) in front of it.
#pragma once

#include <array>
#include <optional>

#include <QString>
#include <QStringList>

namespace calvetta::storage {
struct CListRecord;
}

namespace calvetta::editor {

// The field entry of a row that takes no part; its leading blank sorts it first.
inline constexpr char kNoField[] = " <<N/A>>";
// The new-members part: members that have received no mailing yet.
inline constexpr char kNewMembersOnly[] = "[TAVO_RCVD]=0";

enum class SubsetOperator
{
    Equals,
    NotEquals,
    EndsWith,   // LIKE %v
    StartsWith, // LIKE v%
    Contains,   // LIKE %v%
    NotEndsWith,
    NotStartsWith,
    NotContains,
    In, // v is a comma-separated list
};

// The operator entries in the order in which the builder offers them, with their own text and what
// follows the field in the condition, %1 standing for the value.
struct OperatorEntry
{
    SubsetOperator op;
    const char* entry;
    const char* rendering;
};
extern const std::array<OperatorEntry, 9> kSubsetOperators;

// The operator of an entry's text; nothing for a text that is none of the entries.
std::optional<SubsetOperator> OperatorOfEntry(const QString& entry);

struct SubsetRow
{
    QString field = QLatin1String(kNoField); // a field entry such as "[TAVO_EMAIL]"
    SubsetOperator op = SubsetOperator::Equals;
    QString value;

    // A row takes part once its field is chosen, also with an empty value.
    bool present() const;
};

struct SubsetRows
{
    bool newOnly = false;
    std::array<SubsetRow, 2> rows;
};

// The condition of the rows, each present part after the first joined by " AND "; empty when no part is
// present.
QString BuildCondition(const SubsetRows& rows);

// The value as it may be typed: apostrophes, double quotes and backslashes would break its quoting and
// are left out. "%" and "_" stay as typed.
QString CleanSubsetValue(const QString& value);

// True for a condition that begins with the new-members part, as the builder's switch shows it.
bool StartsWithNewOnly(const QString& condition);

// The field entries of the builder's rows, sorted: the no-field entry, and for a list with its own member
// table the address and one entry per custom field, "[name]". A linked list's rows are off: the no-field
// entry alone.
QStringList SubsetFieldEntries(const storage::CListRecord& list);

// The fixed part that the builder shows in front of the condition.
QString SubsetPrefix(const storage::CListRecord& list);

// For a linked list, whose condition is typed: the columns it may name, after `lead`, each "[name]; ",
// the address column first.
QString LinkedFieldHint(const storage::CListRecord& list, const QString& lead);

} // namespace calvetta::editor
