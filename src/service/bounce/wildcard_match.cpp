#include "service/bounce/wildcard_match.h"

#include <algorithm>

namespace calvetta::service::bounce {

bool WildcardMatch(QByteArrayView text, QByteArrayView pattern)
{
    if (text.isEmpty())
        return std::all_of(pattern.begin(), pattern.end(), [](char c) { return c == '*'; });
    qsizetype star = pattern.indexOf('*');
    if (star < 0)
        return text == pattern;
    if (!text.startsWith(pattern.first(star)))
        return false;
    // Each segment is searched once from where the last one ended: one pass over the text in all.
    qsizetype position = star;
    while (true) {
        while (star < pattern.size() && pattern[star] == '*')
            ++star;
        if (star == pattern.size())
            return true;
        const qsizetype nextStar = pattern.indexOf('*', star);
        if (nextStar < 0) {
            const QByteArrayView last = pattern.sliced(star);
            return text.size() - position >= last.size() && text.endsWith(last);
        }
        const QByteArrayView segment = pattern.sliced(star, nextStar - star);
        const qsizetype found = text.indexOf(segment, position);
        if (found < 0)
            return false;
        position = found + segment.size();
        star = nextStar;
    }
}

} // namespace calvetta::service::bounce
