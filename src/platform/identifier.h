// Identifiers of lists, clients, tasks and new files: the local time as a count of 100-nanosecond
// intervals since 1601, printed "%X%X" with the low 32 bits first. Within a process no identifier
// repeats, however fast they are asked for: a second request within the same interval takes the next one.
#pragma once

#include <cstdint>

#include <QDateTime>
#include <QString>

namespace calvetta {

QString NewIdentifier();

// The identifier text of one moment, for tests and for identifiers made from a known time.
QString FormatIdentifier(std::uint64_t intervalsSince1601);
std::uint64_t IntervalsSince1601(const QDateTime& localTime);

} // namespace calvetta
