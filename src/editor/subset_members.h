// What a subset condition means for a list's members: whether the service can run it at all, and how
// many members it selects, as the subset builder shows before a mailing goes to them.
#pragma once

#include "editor/reason.h"
#include "platform/database/connection.h"

#include <optional>
#include <variant>

#include <QString>

namespace calvetta::storage {
struct CListRecord;
}

namespace calvetta::editor {

// The condition as the service will run it on the list's members: field names of a member table list
// become its columns, then the condition tokenizer makes it SQL of the dialect. Why it is refused: it
// is not one valid expression, not one line (the subset file holds one line), or longer than the
// service reads. An empty condition
// gives an empty text.
std::variant<QString, Reason> SubsetSql(const storage::CListRecord& list, const db::Dialect& dialect,
                                        const QString& condition);

// Why the service could not run the condition; nothing when it can.
std::optional<Reason> RefuseSubsetCondition(const storage::CListRecord& list, const db::Dialect& dialect,
                                            const QString& condition);

// How many active members of the list's own member table the condition selects (all active members for
// an empty one), or why they cannot be counted: the condition is refused, the list is linked, or the
// database refuses the query, in its words.
std::variant<qint64, Reason> CountSubsetMembers(db::Connection& database, const storage::CListRecord& list,
                                                const QString& condition);

} // namespace calvetta::editor
