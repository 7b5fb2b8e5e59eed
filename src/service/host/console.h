// What the service program prints on its console: the banner, the usage lines and the one helper that
// prints, so that every line reaches the terminal (or the journal) at once and in order.
#pragma once

#include "platform/service_manager/service_identity.h"

#include <QString>

namespace calvetta::service {

// The name under which the service is installed, started and shown.

// The program's name in the usage lines.
inline constexpr char kProgramName[] = "tavosvc";

void PrintToConsole(const QString& text);

// The banner with a title line: the rule, "  <title>\n", the rule and an empty line.
QString Banner(const QString& title);

// The usage lines of the switches, in their order.
QString UsageLines();

} // namespace calvetta::service
