// Values that the placeholders of outgoing messages take, made the same way by every message kind.
#pragma once

#include <QString>

namespace calvetta::service {

// The value of ##RID##: "%X.%X%X" with the low word of the local time's count of 100-nanosecond intervals
// since 1601, then two random numbers of 0 to 32767, in upper-case hexadecimal without leading zeros. The
// time part comes from the identifier count, so no two calls in a process share it within seven minutes,
// and the random parts come from a generator seeded once.
QString MakeUniqueId();

// A number read from a linked database without its trailing ".0": "123.0" gives "123"; a text that is not
// digits followed by ".0" ("-5.0", "1.5.0", ".0") stays as it is.
QString StripDecimalZero(const QString& text);

} // namespace calvetta::service
