// Member conditions: the filters that an administrator writes for a mailing or a linked list, such as
//   [First Name] = 'Ann' AND TAVO_STATUS = 0
// A condition is one expression. Bracketed names outside literals become quoted identifiers of the
// dialect; a statement separator, a comment or unbalanced parentheses refuse the whole condition, and
// the accepted expression is wrapped in parentheses so that it cannot widen the query around it.
#pragma once

#include "platform/database/dialect.h"

#include <variant>

#include <QString>

namespace calvetta::db {

struct ConditionError
{
    QString reason;
};

// The condition as SQL for the dialect, or why it was refused. An empty condition gives an empty text.
std::variant<QString, ConditionError> TranslateCondition(const QString& condition, const Dialect& dialect);

} // namespace calvetta::db
