#include "service/host/placeholder_values.h"

#include "platform/identifier.h"

#include <QRandomGenerator>

namespace calvetta::service {

namespace {

constexpr quint32 kRandomPartEnd = 32768;
const QString kDecimalZero = QStringLiteral(".0");

QString UpperHex(quint32 number)
{
    return QString::number(number, 16).toUpper();
}

bool AllDigits(QStringView text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

QString MakeUniqueId()
{
    const auto lowWord = static_cast<quint32>(NewIdentifierMoment());
    QRandomGenerator& random = *QRandomGenerator::global();
    const quint32 first = random.bounded(kRandomPartEnd);
    const quint32 second = random.bounded(kRandomPartEnd);
    return UpperHex(lowWord) + QLatin1Char('.') + UpperHex(second) + UpperHex(first);
}

QString StripDecimalZero(const QString& text)
{
    // The ".0" needs at least one digit in front of it.
    if (text.size() < kDecimalZero.size() + 1 || !text.endsWith(kDecimalZero))
        return text;
    const QStringView number = QStringView(text).chopped(kDecimalZero.size());
    return AllDigits(number) ? number.toString() : text;
}

} // namespace calvetta::service
