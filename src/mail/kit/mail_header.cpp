#include "mail/kit/mail_header.h"

#include "mail/kit/gmime_support.h"
#include "mail/kit/header_words.h"

#include <algorithm>

namespace calvetta::mail {
namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A line's bytes without its line end.
QByteArrayView Content(QByteArrayView line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// The name of a line that starts a field; empty for a line that GMime would skip.
QByteArray NameOf(QByteArrayView line)
{
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return {};
    QByteArrayView name = line.first(colon);
    while (!name.isEmpty() && IsBlank(name.back()))
        name.chop(1);
    for (const char c : name) {
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f)
            return {};
    }
    return name.toByteArray();
}

// The bytes after the colon, folding and line end included.
QByteArrayView ValueOf(QByteArrayView fieldBytes)
{
    const qsizetype colon = fieldBytes.indexOf(':');
    return colon < 0 ? QByteArrayView() : fieldBytes.sliced(colon + 1);
}

QByteArray UnfoldedRaw(QByteArrayView value)
{
    QByteArray unfolded;
    for (const char c : value) {
        if (c != '\r' && c != '\n')
            unfolded += c;
    }
    return unfolded.trimmed();
}

} // namespace

KitHeaderBlock KitHeaderBlock::Parse(const QByteArray& text, QByteArray* rest)
{
    KitHeaderBlock block;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype lf = text.indexOf('\n', pos);
        const qsizetype end = lf < 0 ? text.size() : lf + 1;
        const QByteArrayView line = QByteArrayView(text).sliced(pos, end - pos);
        const QByteArrayView content = Content(line);
        if (content.isEmpty())
            break;
        if (IsBlank(content.front()) && !block.m_fields.empty())
            block.m_fields.back().bytes += line;
        else
            block.m_fields.push_back(
                {IsBlank(content.front()) ? QByteArray() : NameOf(content), line.toByteArray()});
        pos = end;
    }
    if (rest)
        *rest = text.sliced(pos);
    return block;
}

KitHeaderBlock KitHeaderBlock::ParseGroups(const QByteArray& text, int maxGroups)
{
    QByteArray joined;
    int groups = 0;
    bool inGroup = false;
    qsizetype pos = 0;
    while (pos < text.size() && groups < maxGroups) {
        const qsizetype lf = text.indexOf('\n', pos);
        const qsizetype end = lf < 0 ? text.size() : lf + 1;
        const QByteArrayView line = QByteArrayView(text).sliced(pos, end - pos);
        pos = end;
        if (Content(line).trimmed().isEmpty()) {
            if (inGroup)
                ++groups;
            inGroup = false;
            continue;
        }
        inGroup = true;
        joined += line;
        if (!line.endsWith('\n'))
            joined += '\n';
    }
    return Parse(joined);
}

QByteArray KitHeaderBlock::Bytes() const
{
    QByteArray bytes;
    for (const RawField& field : m_fields)
        bytes += field.bytes;
    return bytes;
}

int KitHeaderBlock::IndexOf(const QString& name, int from) const
{
    for (int i = from; i < static_cast<int>(m_fields.size()); ++i) {
        const QByteArray& fieldName = m_fields[i].name;
        if (!fieldName.isEmpty() && QString::fromLatin1(fieldName).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString KitHeaderBlock::Field(const QString& name) const
{
    const int index = IndexOf(name);
    return index < 0 ? QString() : gmime::DecodeHeaderValue(ValueOf(m_fields[index].bytes));
}

bool KitHeaderBlock::HasFieldValue(const QString& name, const QString& value) const
{
    for (int i = IndexOf(name); i >= 0; i = IndexOf(name, i + 1)) {
        if (gmime::DecodeHeaderValue(ValueOf(m_fields[i].bytes)).compare(value, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QByteArray KitHeaderBlock::RawValue(const QString& name) const
{
    const int index = IndexOf(name);
    return index < 0 ? QByteArray() : UnfoldedRaw(ValueOf(m_fields[index].bytes));
}

std::vector<QByteArray> KitHeaderBlock::RawValues(const QString& name) const
{
    std::vector<QByteArray> values;
    for (int i = IndexOf(name); i >= 0; i = IndexOf(name, i + 1))
        values.push_back(UnfoldedRaw(ValueOf(m_fields[i].bytes)));
    return values;
}

QStringList KitHeaderBlock::FieldNames() const
{
    QStringList names;
    for (const RawField& field : m_fields) {
        if (!field.name.isEmpty())
            names << QString::fromLatin1(field.name);
    }
    return names;
}

QByteArray KitHeaderBlock::LineEnd() const
{
    for (const RawField& field : m_fields) {
        if (field.bytes.endsWith("\r\n"))
            return "\r\n";
        if (field.bytes.endsWith('\n'))
            return "\n";
    }
    return "\r\n";
}

QByteArray KitHeaderBlock::FieldBytes(const QByteArray& name, const QByteArray& encodedValue) const
{
    // Folded at blanks outside quotes, as the standard form of a message folds it.
    const QByteArray lineEnd = LineEnd();
    return header_words::FoldField(name + ": " + encodedValue.trimmed(), true).join(lineEnd) + lineEnd;
}

void KitHeaderBlock::SetField(const QByteArray& name, const QByteArray& encodedValue)
{
    const QString key = QString::fromLatin1(name);
    const int index = IndexOf(key);
    if (index < 0) {
        AppendField(name, encodedValue);
        return;
    }
    m_fields[index] = {name, FieldBytes(name, encodedValue)};
    for (int later = IndexOf(key, index + 1); later >= 0; later = IndexOf(key, later))
        m_fields.erase(m_fields.begin() + later);
}

void KitHeaderBlock::AppendField(const QByteArray& name, const QByteArray& encodedValue)
{
    // A header that ended without a line end gets one, so that the new field starts a line.
    if (!m_fields.empty() && !m_fields.back().bytes.endsWith('\n'))
        m_fields.back().bytes += LineEnd();
    m_fields.push_back({name, FieldBytes(name, encodedValue)});
}

void KitHeaderBlock::RemoveFields(const QString& name)
{
    std::erase_if(m_fields, [&](const RawField& field) {
        return !field.name.isEmpty() &&
               QString::fromLatin1(field.name).compare(name, Qt::CaseInsensitive) == 0;
    });
}

bool IsValidFieldName(QByteArrayView name)
{
    if (name.isEmpty())
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return c > ' ' && c < 0x7f && c != ':'; });
}

QString WithoutLineBreaks(const QString& value)
{
    QString clean = value;
    for (QChar& c : clean) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0))
            c = QLatin1Char(' ');
    }
    return clean;
}

} // namespace calvetta::mail
