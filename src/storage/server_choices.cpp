#include "storage/server_choices.h"

namespace calvetta::storage {

namespace {

constexpr std::array<int, kMailboxKindCount> kMailboxKindPorts = {110, 995, 143, 993, 143};
// The pickup folder needs no port.
constexpr std::array<int, kSmtpModeCount> kSmtpModePorts = {25, 25, 465, 587, 0};

} // namespace

int MailboxKindPort(int kind)
{
    return kind >= 0 && kind < kMailboxKindCount ? kMailboxKindPorts[static_cast<std::size_t>(kind)]
                                                 : kMailboxKindPorts[0];
}

int SmtpModePort(SmtpMode mode)
{
    const auto index = static_cast<int>(mode);
    return index >= 0 && index < kSmtpModeCount ? kSmtpModePorts[static_cast<std::size_t>(index)]
                                                : kSmtpModePorts[0];
}

} // namespace calvetta::storage
