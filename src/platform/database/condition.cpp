// A condition is read token by token: texts in single quotes, names in double quotes, names in
// brackets and everything else. Only outside quotes can a character end the statement, start a comment
// or close the parentheses around the condition, so only there are such characters refused.
//
// Databases disagree on a few characters: a backslash escapes a quote on some and not on others, a
// dollar sign or a backquote starts a quoted text or name on some. A condition that one database would
// read differently from this reader is refused, so that what was checked here is what runs there.
#include "platform/database/condition.h"

#include <optional>

namespace calvetta::db {

namespace {

class ConditionReader
{
public:
    ConditionReader(const QString& condition, const Dialect& dialect) : m_text(condition), m_dialect(dialect)
    {}

    std::variant<QString, ConditionError> Translate()
    {
        while (m_at < m_text.size() && !m_error) {
            const QChar c = m_text[m_at];
            if (c == QLatin1Char('\''))
                CopyQuoted(QLatin1Char('\''), QStringLiteral("A text in single quotes"));
            else if (c == QLatin1Char('"'))
                CopyQuoted(QLatin1Char('"'), QStringLiteral("A name in double quotes"));
            else if (c == QLatin1Char('['))
                TranslateBracketedName();
            else
                CopyOther(c);
        }
        if (!m_error && m_depth > 0)
            Refuse(QStringLiteral("An opening parenthesis is not closed."));
        if (m_error)
            return ConditionError{*m_error};
        if (m_sql.trimmed().isEmpty())
            return QString();
        return QLatin1Char('(') + m_sql.trimmed() + QLatin1Char(')');
    }

private:
    bool StartsWith(const char* token) const
    {
        return QStringView(m_text).mid(m_at).startsWith(QLatin1String(token));
    }

    void Refuse(const QString& reason)
    {
        if (!m_error)
            m_error = QStringLiteral("%1 (at character %2)").arg(reason).arg(m_at + 1);
    }

    void CopyOther(QChar c)
    {
        if (c == QLatin1Char(';'))
            return Refuse(
                QStringLiteral("A semicolon is allowed only inside quotes: a condition is one expression."));
        if (StartsWith("--") || StartsWith("/*") || c == QLatin1Char('#'))
            return Refuse(QStringLiteral("A condition may not hold a comment."));
        if (c == QLatin1Char('$'))
            return Refuse(QStringLiteral("A dollar sign is allowed only inside quotes."));
        if (c == QLatin1Char('`'))
            return Refuse(QStringLiteral("Backquotes are not allowed; write a name in brackets: [Name]."));
        if (c == QLatin1Char(']'))
            return Refuse(QStringLiteral("A closing bracket has no opening one."));
        if (c == QLatin1Char('('))
            ++m_depth;
        if (c == QLatin1Char(')') && --m_depth < 0)
            return Refuse(QStringLiteral("A closing parenthesis has no opening one."));
        if (c.isNull())
            return Refuse(QStringLiteral("A condition may not hold a zero character."));
        m_sql += c;
        ++m_at;
    }

    // A quote inside is doubled; the quoted part passes as it stands.
    void CopyQuoted(QChar quote, const QString& what)
    {
        const qsizetype start = m_at;
        for (qsizetype i = m_at + 1; i < m_text.size(); ++i) {
            const QChar c = m_text[i];
            if (c == QLatin1Char('\\') || c.isNull()) {
                m_at = i;
                return Refuse(what + QStringLiteral(" may not hold a backslash or a zero character."));
            }
            if (c != quote)
                continue;
            if (i + 1 < m_text.size() && m_text[i + 1] == quote) {
                ++i;
                continue;
            }
            m_sql += QStringView(m_text).mid(start, i + 1 - start);
            m_at = i + 1;
            return;
        }
        Refuse(what + QStringLiteral(" is not closed."));
    }

    // [First Name] becomes the name in the dialect's quotes.
    void TranslateBracketedName()
    {
        const qsizetype close = m_text.indexOf(QLatin1Char(']'), m_at + 1);
        if (close < 0)
            return Refuse(QStringLiteral("A name in brackets is not closed."));
        const QString name = m_text.mid(m_at + 1, close - m_at - 1);
        if (name.trimmed().isEmpty())
            return Refuse(QStringLiteral("A name in brackets is empty."));
        for (const QChar c : name) {
            if (c == QLatin1Char('[') || c == QLatin1Char('\'') || c == QLatin1Char('"') ||
                c == QLatin1Char('`') || c == QLatin1Char(';') || c == QLatin1Char('\\') ||
                c.category() == QChar::Other_Control)
                return Refuse(QStringLiteral("A name in brackets may hold no quotes, brackets, semicolons, "
                                             "backslashes or line breaks."));
        }
        m_sql += m_dialect.QuoteIdentifier(name);
        m_at = close + 1;
    }

    const QString& m_text;
    const Dialect& m_dialect;
    qsizetype m_at = 0;
    int m_depth = 0;
    QString m_sql;
    std::optional<QString> m_error;
};

} // namespace

std::variant<QString, ConditionError> TranslateCondition(const QString& condition, const Dialect& dialect)
{
    return ConditionReader(condition, dialect).Translate();
}

} // namespace calvetta::db
