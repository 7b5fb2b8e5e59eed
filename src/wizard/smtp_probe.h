// The outgoing-server page's rules and its SMTP probe: six logins with different security and ports,
// stopped at the first that works, each step logged for the page's log list.
#pragma once

#include "storage/language.h"
#include "wizard/wizard_context.h"

#include <atomic>
#include <functional>
#include <optional>

#include <QString>

namespace calvetta::wizard {

// The port a sending mode starts with when it is chosen: 25, 25, 465, 587, 0 (pickup folder).
int DefaultSmtpPort(storage::SmtpMode mode);
// Whether the mode takes a user name and password of its own (not POP before SMTP, not the pickup folder).
bool SmtpModeTakesCredentials(storage::SmtpMode mode);
// Sets the port of a newly chosen mode, and empties the credentials it does not take (and, for the
// pickup folder, the server, which then names a folder).
void ChooseSmtpMode(OutgoingServer& outgoing, storage::SmtpMode mode);

// The page may go on once it has a server and its port, or a pickup folder.
bool OutgoingPageComplete(const OutgoingServer& outgoing);

// The well-known ports the probe tries; a test points them at its own servers.
struct ProbePorts
{
    int ssl = 465;
    int submission = 587;
    int plain = 25;
};

// The step's time-out, both for connecting and for each answer.
inline constexpr int kProbeStepTimeoutSeconds = 3;

struct ProbeOutcome
{
    storage::SmtpMode mode;
    int port;
};

// Runs the steps in order until one logs in, with the page's credentials or, when the outgoing page
// says so, the mailbox's. Every line goes to `log` as it is made; the password appears masked. The
// working mode and port come back; nullopt when every step failed or the probe was cancelled.
// `cancel` is looked at before each step, so a probe ends at most one step's time-outs after it is set.
std::optional<ProbeOutcome> ProbeSmtp(const OutgoingServer& outgoing, const IncomingServer& mailbox,
                                      const storage::LanguageTexts& texts,
                                      const std::function<void(const QString&)>& log,
                                      const std::atomic_bool& cancel, const ProbePorts& ports = {});

// The log line of the password.
QString MaskedPasswordLine(const QString& password);

} // namespace calvetta::wizard
