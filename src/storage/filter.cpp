#include "storage/filter.h"

namespace calvetta::storage {

Filter Filter::Equals(const QString& column, const QVariant& value)
{
    Filter filter;
    filter.m_terms.push_back({column, {}, value});
    return filter;
}

Filter Filter::Condition(const QString& translatedSql)
{
    Filter filter;
    if (!translatedSql.isEmpty())
        filter.m_terms.push_back({{}, translatedSql, {}});
    return filter;
}

Filter Filter::And(const Filter& other) const
{
    Filter both = *this;
    both.m_terms.insert(both.m_terms.end(), other.m_terms.begin(), other.m_terms.end());
    return both;
}

QString Filter::Sql(const db::Dialect& dialect) const
{
    QStringList parts;
    for (const Term& term : m_terms)
        parts << (term.column.isEmpty() ? term.sql
                                        : dialect.QuoteIdentifier(term.column) + QLatin1String(" = ?"));
    return parts.join(QLatin1String(" AND "));
}

db::Values Filter::values() const
{
    db::Values values;
    for (const Term& term : m_terms)
        if (!term.column.isEmpty())
            values.push_back(term.value);
    return values;
}

} // namespace calvetta::storage
