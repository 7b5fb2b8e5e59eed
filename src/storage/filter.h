// The where-clause of a recordset. Its values are bound when the statement runs, so an address such
// as o'brien@example.org is as ordinary as any other.
#pragma once

#include "platform/database/connection.h"

#include <vector>

#include <QString>

namespace calvetta::storage {

class Filter
{
public:
    Filter() = default; // every row

    // column = value
    static Filter Equals(const QString& column, const QVariant& value);

    // An expression already made safe by db::TranslateCondition.
    static Filter Condition(const QString& translatedSql);

    // Both filters must hold.
    Filter And(const Filter& other) const;

    bool empty() const { return m_terms.empty(); }

    // The expression with ? for each value, for the dialect's quoting.
    QString Sql(const db::Dialect& dialect) const;
    db::Values values() const;

private:
    struct Term
    {
        QString column; // empty for a condition
        QString sql;    // the condition's text
        QVariant value;
    };
    std::vector<Term> m_terms;
};

struct Sort
{
    QString column; // empty: the table's key
    bool descending = false;
};

} // namespace calvetta::storage
