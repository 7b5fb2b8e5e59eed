#include "service/bounce/byte_text.h"

#include <algorithm>

namespace calvetta::service::bounce {
namespace {

template <char (*Fold)(char)> QByteArray FoldedWith(QByteArrayView text)
{
    QByteArray folded(text.size(), Qt::Uninitialized);
    std::transform(text.begin(), text.end(), folded.begin(), Fold);
    return folded;
}

bool SameLetters(char a, char b)
{
    return FoldLetter(a) == FoldLetter(b);
}

} // namespace

QByteArray FoldedForContains(QByteArrayView text)
{
    return FoldedWith<FoldForContains>(text);
}

QByteArray FoldedLetters(QByteArrayView text)
{
    return FoldedWith<FoldLetter>(text);
}

bool ContainsNoCase(QByteArrayView text, QByteArrayView phrase)
{
    if (phrase.isEmpty())
        return true;
    return std::search(text.begin(), text.end(), phrase.begin(), phrase.end(),
                       [](char a, char b) { return FoldForContains(a) == FoldForContains(b); }) != text.end();
}

bool StartsWithNoCase(QByteArrayView text, QByteArrayView prefix)
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), SameLetters);
}

bool EqualsNoCase(QByteArrayView text, QByteArrayView other)
{
    return text.size() == other.size() && StartsWithNoCase(text, other);
}

QByteArray Trimmed(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsWhite(text[begin]))
        ++begin;
    while (end > begin && IsWhite(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toByteArray();
}

QByteArray WithoutBytes(QByteArrayView text, std::string_view bytes)
{
    QByteArray kept;
    kept.reserve(text.size());
    for (const char c : text) {
        if (bytes.find(c) == std::string_view::npos)
            kept += c;
    }
    return kept;
}

QByteArray WithoutFirst(QByteArrayView text, QByteArrayView phrase)
{
    QByteArray result = text.toByteArray();
    if (const qsizetype at = result.indexOf(phrase); at >= 0)
        result.remove(at, phrase.size());
    return result;
}

QByteArray WithUtf7Undone(QByteArray text)
{
    return text.replace("+AEA-", "@").replace("+AF8-", "_");
}

QByteArray WithoutEnclosingApostrophes(QByteArray text)
{
    if (text.startsWith('\''))
        text.remove(0, 1);
    if (text.endsWith('\''))
        text.chop(1);
    return text;
}

QByteArray WordAt(QByteArrayView text, qsizetype from)
{
    const qsizetype start = SkipWhite(text, std::min(from, text.size()));
    return text.sliced(start, NextWhite(text, start) - start).toByteArray();
}

qsizetype NextWhite(QByteArrayView text, qsizetype from)
{
    return std::find_if(text.begin() + from, text.end(), IsWhite) - text.begin();
}

qsizetype SkipWhite(QByteArrayView text, qsizetype from)
{
    return std::find_if_not(text.begin() + from, text.end(), IsWhite) - text.begin();
}

} // namespace calvetta::service::bounce
