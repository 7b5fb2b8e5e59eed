#include "service/bounce/marked_address.h"

#include "service/bounce/byte_text.h"

#include <algorithm>
#include <iterator>

namespace calvetta::service::bounce {
namespace {

bool IsBracketOrLineEnd(char c)
{
    return c == '<' || c == '\r' || c == '\n';
}

// Quotes, brackets and separators around a written address, and what follows a '/'.
QByteArray CleanCandidate(QByteArray candidate)
{
    candidate = WithoutBytes(WithoutEnclosingApostrophes(std::move(candidate)), "<>`;\":()[]");
    if (const qsizetype slash = candidate.indexOf('/'); slash >= 0)
        candidate.truncate(slash);
    while (candidate.endsWith('.'))
        candidate.chop(1);
    return Trimmed(WithUtf7Undone(std::move(candidate)));
}

} // namespace

QByteArray MarkedAddressReader::AddressAfter(qsizetype cursor)
{
    if (const auto known = m_read.find(cursor); known != m_read.end())
        return known->second;
    return m_read.emplace(cursor, Read(cursor)).first->second;
}

QByteArray MarkedAddressReader::Read(qsizetype cursor)
{
    cursor = SkipWhite(m_text, cursor);
    if (cursor < m_text.size() && m_text[cursor] == '"') {
        const qsizetype close = m_text.indexOf('"', cursor + 1);
        cursor = close < 0 ? m_text.size() : SkipWhite(m_text, close + 1);
    } else if (cursor < m_text.size() && m_text[cursor] == '*') {
        cursor = SkipWhite(m_text, cursor + 1);
    }

    qsizetype end = NextWhite(m_text, cursor);
    QByteArray candidate = Slice(cursor, end);
    cursor = end;
    if (!candidate.contains('@') && candidate.startsWith('<')) {
        end = std::find_if(m_text.begin() + cursor, m_text.end(),
                           [](char c) { return c == '>' || c == '\r' || c == '\n' || c == '\t'; }) -
              m_text.begin();
        candidate += Slice(cursor, end);
        cursor = end;
    }
    candidate.replace("[AT]", "@").replace("[DOT]", ".");

    // Still no address: the one in angle brackets further on the line.
    if (!candidate.contains('@')) {
        if (const qsizetype stop = NextBracketOrLineEnd(cursor);
            stop < m_text.size() && m_text[stop] == '<') {
            cursor = stop + 1;
            candidate = Slice(cursor, NextWhite(m_text, cursor));
        }
    }
    if (candidate.startsWith('<')) {
        if (const qsizetype mailto = candidate.indexOf("<mailto", 1); mailto > 0)
            candidate.truncate(mailto);
    }

    candidate = CleanCandidate(std::move(candidate));
    if (!candidate.contains('@'))
        return {};
    // Some servers write the address twice without a blank between.
    const qsizetype half = candidate.size() / 2;
    if (candidate.count('@') == 2 && candidate.size() % 2 == 0 &&
        candidate.first(half) == candidate.sliced(half))
        candidate.truncate(half);
    return candidate;
}

qsizetype MarkedAddressReader::NextBracketOrLineEnd(qsizetype from)
{
    // A kept stretch [start, stop] holds none of the three bytes before stop.
    const auto after = m_searched.upper_bound(from);
    if (after != m_searched.begin()) {
        if (const auto known = std::prev(after); from <= known->second)
            return known->second;
    }
    const qsizetype limit = after == m_searched.end() ? m_text.size() : after->first;
    const qsizetype at =
        std::find_if(m_text.begin() + from, m_text.begin() + limit, IsBracketOrLineEnd) - m_text.begin();
    qsizetype stop = at;
    if (at == limit && after != m_searched.end()) {
        stop = after->second; // the search ran into a stretch already searched: the two become one
        m_searched.erase(after);
    }
    m_searched.emplace(from, stop);
    return stop;
}

QByteArray MarkedAddressReader::Slice(qsizetype from, qsizetype to) const
{
    return m_text.sliced(from, to - from).toByteArray();
}

} // namespace calvetta::service::bounce
