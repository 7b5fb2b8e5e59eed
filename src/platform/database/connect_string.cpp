#include "platform/database/connect_string.h"

#include <QRegularExpression>

namespace calvetta::db {

namespace {

QString Unwrap(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && value.front() == QLatin1Char('{') && value.back() == QLatin1Char('}'))
        return value.mid(1, value.size() - 2).replace(QLatin1String("}}"), QLatin1String("}"));
    if (value.size() >= 2 && ((value.front() == QLatin1Char('\'') && value.back() == QLatin1Char('\'')) ||
                              (value.front() == QLatin1Char('"') && value.back() == QLatin1Char('"'))))
        return value.mid(1, value.size() - 2);
    return value;
}

bool IsPasswordKey(const QString& key)
{
    return key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0 ||
           key.compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive) == 0;
}

// The end of a braced value that starts at `open`: its closing brace, where "}}" stands for a brace inside.
qsizetype ClosingBrace(const QString& text, qsizetype open)
{
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('}'))
            continue;
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('}')) {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

// Splits "A=1;B={x;y};C=3" into its pairs; a braced value may hold semicolons. A part without "=" is
// skipped, so that it cannot swallow the key of the pair after it.
template <class OnPair> void ForEachPair(const QString& text, OnPair onPair)
{
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype equals = text.indexOf(QLatin1Char('='), start);
        if (equals < 0)
            break;
        const qsizetype semicolon = text.indexOf(QLatin1Char(';'), start);
        if (semicolon >= 0 && semicolon < equals) {
            start = semicolon + 1;
            continue;
        }
        qsizetype valueStart = equals + 1;
        while (valueStart < text.size() && text[valueStart] == QLatin1Char(' '))
            ++valueStart;
        qsizetype end;
        if (valueStart < text.size() && text[valueStart] == QLatin1Char('{')) {
            const qsizetype close = ClosingBrace(text, valueStart);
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

// A password written without braces may hold semicolons of its own: the parts after it that hold no
// "=" are taken as more of it, so that no piece of it shows.
qsizetype EndOfUnbracedValue(const QString& text, qsizetype end)
{
    while (end < text.size()) {
        const qsizetype next = text.indexOf(QLatin1Char(';'), end + 1);
        const qsizetype stop = next < 0 ? text.size() : next;
        const QStringView part = QStringView(text).mid(end + 1, stop - end - 1);
        if (part.trimmed().isEmpty() || part.contains(QLatin1Char('=')))
            break;
        end = stop;
    }
    return end;
}

// A value that the parser would cut or unwrap goes in braces.
bool NeedsBraces(const QString& value)
{
    return value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('{')) ||
           value.contains(QLatin1Char('}')) || value != value.trimmed() ||
           value.startsWith(QLatin1Char('\'')) || value.startsWith(QLatin1Char('"'));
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

QString FileConnectString(const QString& driver, const QString& file)
{
    QString value = file;
    if (NeedsBraces(file))
        value = QLatin1Char('{') + value.replace(QLatin1String("}"), QLatin1String("}}")) + QLatin1Char('}');
    return QStringLiteral("DRIVER={%1};DSN='';DBQ=%2").arg(driver, value);
}

QString EmbeddedConnectString(const QString& file)
{
    return FileConnectString(QLatin1String(kEmbeddedDriver), file);
}

std::vector<PasswordSpan> PasswordSpans(const QString& connectString)
{
    std::vector<PasswordSpan> spans;
    ForEachPair(
        connectString, [&](qsizetype keyStart, qsizetype equals, qsizetype valueStart, qsizetype end) {
            if (!IsPasswordKey(connectString.mid(keyStart, equals - keyStart).trimmed()))
                return;
            const bool braced = valueStart < end && connectString[valueStart] == QLatin1Char('{');
            if (!braced) {
                // The value is what the parser reads: up to the semicolon, trimmed.
                qsizetype first = valueStart;
                qsizetype last = end;
                while (first < last && connectString[first].isSpace())
                    ++first;
                while (last > first && connectString[last - 1].isSpace())
                    --last;
                spans.push_back({valueStart, EndOfUnbracedValue(connectString, end), first, last, false});
                return;
            }
            const qsizetype close = ClosingBrace(connectString, valueStart);
            spans.push_back({valueStart, end, valueStart + 1, close < 0 ? end : close, true});
        });
    return spans;
}

QString MaskPassword(const QString& connectString)
{
    QString masked;
    qsizetype copied = 0;
    for (const PasswordSpan& span : PasswordSpans(connectString)) {
        masked += connectString.mid(copied, span.start - copied);
        masked += QLatin1String("***");
        copied = span.end;
    }
    masked += connectString.mid(copied);
    return masked;
}

} // namespace calvetta::db
