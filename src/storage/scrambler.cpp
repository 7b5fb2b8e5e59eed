// The stored-value scrambler: a substitution between a plain order chosen by the length of the value
// and a cipher order chosen by the key. Substitution keeps the length, so decoding picks the same plain
// order that encoding picked.
#include "storage/scrambler.h"

#include "storage/scrambler_orders.h"

namespace calvetta::storage {

namespace {

constexpr QLatin1StringView kStoredPrefix("@@");

std::u16string_view PlainOrderFor(qsizetype length)
{
    if (length % 3 == 0)
        return scrambler::kPlainOrders[2];
    if (length % 2 == 0)
        return scrambler::kPlainOrders[1];
    return scrambler::kPlainOrders[0];
}

std::u16string_view CipherOrderFor(QChar keyStart)
{
    const char16_t c = keyStart.unicode();
    if (c >= u'0' && c <= u'9')
        return scrambler::kCipherOrders[c - u'0'];
    if (c >= u'A' && c <= u'E')
        return scrambler::kCipherOrders[10 + (c - u'A')];
    return scrambler::kCipherOrders[15];
}

// A damaged table must leave values as they are rather than make them unreadable.
bool OrdersMatch(std::u16string_view plain, std::u16string_view cipher)
{
    if (plain.size() != cipher.size())
        return false;
    for (const char16_t c : plain)
        if (cipher.find(c) == std::u16string_view::npos)
            return false;
    return true;
}

QString Substitute(QStringView text, std::u16string_view from, std::u16string_view to)
{
    QString mapped;
    mapped.reserve(text.size());
    for (const QChar c : text) {
        const auto at = from.find(c.unicode());
        mapped += at == std::u16string_view::npos ? c : QChar(to[at]);
    }
    return mapped;
}

} // namespace

QString Scramble(const QString& text, ScrambleDirection direction, const QString& key)
{
    if (key.isEmpty() || text.isEmpty())
        return text;
    const bool encode = direction == ScrambleDirection::Encode;
    if (!encode && (text.size() < kStoredPrefix.size() + 1 || !text.startsWith(kStoredPrefix)))
        return text;

    const QStringView work = encode ? QStringView(text) : QStringView(text).mid(kStoredPrefix.size());
    const std::u16string_view plain = PlainOrderFor(work.size());
    const std::u16string_view cipher = CipherOrderFor(key.front());
    if (!OrdersMatch(plain, cipher))
        return text;

    if (encode)
        return kStoredPrefix + Substitute(work, plain, cipher);
    return Substitute(work, cipher, plain);
}

} // namespace calvetta::storage
