#include "platform/database/connect_string.h"

#include <QRegularExpression>

namespace calvetta::db {

namespace {

QString Unwrap(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && ((value.front() == QLatin1Char('{') && value.back() == QLatin1Char('}')) ||
                              (value.front() == QLatin1Char('\'') && value.back() == QLatin1Char('\'')) ||
                              (value.front() == QLatin1Char('"') && value.back() == QLatin1Char('"'))))
        return value.mid(1, value.size() - 2);
    return value;
}

bool IsPasswordKey(const QString& key)
{
    return key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0 ||
           key.compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive) == 0;
}

// Splits "A=1;B={x;y};C=3" into its pairs; a braced value may hold semicolons.
template <class OnPair> void ForEachPair(const QString& text, OnPair onPair)
{
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype equals = text.indexOf(QLatin1Char('='), start);
        if (equals < 0)
            break;
        qsizetype valueStart = equals + 1;
        while (valueStart < text.size() && text[valueStart] == QLatin1Char(' '))
            ++valueStart;
        qsizetype end;
        if (valueStart < text.size() && text[valueStart] == QLatin1Char('{')) {
            const qsizetype close = text.indexOf(QLatin1Char('}'), valueStart);
            end = close < 0 ? text.size() : text.indexOf(QLatin1Char(';'), close);
        } else {
            end = text.indexOf(QLatin1Char(';'), valueStart);
        }
        if (end < 0)
            end = text.size();
        onPair(start, equals, valueStart, end);
        start = end + 1;
    }
}

} // namespace

ConnectString ConnectString::Parse(const QString& text)
{
    ConnectString result;
    result.m_text = text;
    ForEachPair(text, [&](qsizetype keyStart, qsizetype equals, qsizetype valueStart, qsizetype end) {
        result.m_pairs.emplace_back(text.mid(keyStart, equals - keyStart).trimmed(),
                                    Unwrap(text.mid(valueStart, end - valueStart)));
    });
    return result;
}

std::optional<QString> ConnectString::Value(const QString& key) const
{
    for (const auto& [name, value] : m_pairs)
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

bool ConnectString::IsEmbedded() const
{
    return Value(QStringLiteral("DRIVER"))
               .value_or(QString())
               .compare(QLatin1String(kEmbeddedDriver), Qt::CaseInsensitive) == 0;
}

QString ConnectString::DatabaseFile() const
{
    return Value(QStringLiteral("DBQ")).value_or(QString());
}

QString EmbeddedConnectString(const QString& file)
{
    return QStringLiteral("DRIVER={%1};DSN='';DBQ=%2").arg(QLatin1String(kEmbeddedDriver), file);
}

QString MaskPassword(const QString& connectString)
{
    QString masked;
    qsizetype copied = 0;
    ForEachPair(connectString,
                [&](qsizetype keyStart, qsizetype equals, qsizetype valueStart, qsizetype end) {
                    if (!IsPasswordKey(connectString.mid(keyStart, equals - keyStart).trimmed()))
                        return;
                    masked += connectString.mid(copied, valueStart - copied);
                    masked += QLatin1String("***");
                    copied = end;
                });
    masked += connectString.mid(copied);
    return masked;
}

} // namespace calvetta::db
