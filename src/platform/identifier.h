// Identifiers of lists, clients, tasks and new files: the local time as a count of 100-nanosecond
// intervals since 1601, printed "%X%X" with the low 32 bits first. Within a process no identifier
// repeats, however fast they are asked for: a second request within the same interval takes the next one.
#pragma once

#include <cstdint>

#include <QDateTime>
#include <QString>

namespace calvetta {

QString NewIdentifier();

// The moment that the next NewIdentifier() would print, taken from the same count, so that no two
// callers of either ever get the same moment in one process.
std::uint64_t NewIdentifierMoment();

// The identifier text of one moment, for tests and for identifiers made from a known time.
QString FormatIdentifier(std::uint64_t intervalsSince1601);
std::uint64_t IntervalsSince1601(const QDateTime& localTime);

} // namespace calvetta
