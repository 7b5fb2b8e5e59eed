#include "wizard/smtp_probe.h"

#include "storage/language.h"
#include "storage/server_choices.h"
#include "texts/wizard_texts.h"
#include "wizard/mail_client_setup.h"

#include <array>

namespace calvetta::wizard {

using storage::SmtpMode;

namespace {

// Where a step takes its port from.
enum class StepPort
{
    Ssl,        // the implicit-TLS port
    Submission, // the submission port
    Plain,      // the plain SMTP port
    Page,       // the port the user gave
    Alternate,  // the submission port when the user gave the plain one, else the plain one
};

struct ProbeStep
{
    std::optional<SmtpMode> mode; // nullopt: the page's mode
    StepPort port;
    // %1 is the server, %2 the port of the step.
    const char* testLine;
    const char* okLine;
    const char* failedLine;
};

// The order matters: the common secure set-ups first, then what the user typed.
const std::array<ProbeStep, 6> kSteps = {{
    {SmtpMode::Ssl, StepPort::Ssl, "1/6 Test SSL SMTP Login: %1, Port:%2", "SSL SMTP Login OK: %1, Port:%2",
     "SSL SMTP Login FAILED: %1, Port:%2"},
    {SmtpMode::StartTls, StepPort::Submission, "2/6 Test TLS SMTP Login: %1, Port:%2",
     "TLS Login SMTP OK: %1, Port:%2", "TLS Login SMTP FAILED: %1, Port:%2"},
    {SmtpMode::StartTls, StepPort::Plain, "3/6 Test TLS SMTP Login: %1, Port:%2",
     "TLS SMTP Login OK: %1, Port:%2", "TLS SMTP Login FAILED: %1, Port:%2"},
    {SmtpMode::Ssl, StepPort::Plain, "4/6 Test SSL SMTP Login: %1, Port:%2", "SSL SMTP Login OK: %1, Port:%2",
     "SSL SMTP Login FAILED: %1, Port:%2"},
    {std::nullopt, StepPort::Page, "5/6 Test USERDEF SMTP Login: %1, Port:%2",
     "USERDEF SMTP Login OK: %1, Port:%2", "USERDEF SMTP Login FAILED: %1, Port:%2"},
    {std::nullopt, StepPort::Alternate, "6/6 Test USERDEF-ALT SMTP Login: %1, Port:%2",
     "USERDEF-ALT SMTP Login OK: %1, Port:%2", "USERDEF-ALT SMTP Login FAILED: %1, Port:%2"},
}};

constexpr int kSeparatorWidth = 57;

int PortOf(StepPort port, const OutgoingServer& outgoing, const ProbePorts& ports)
{
    switch (port) {
    case StepPort::Ssl:
        return ports.ssl;
    case StepPort::Submission:
        return ports.submission;
    case StepPort::Plain:
        return ports.plain;
    case StepPort::Page:
        return outgoing.port;
    case StepPort::Alternate:
        return outgoing.port == ports.plain ? ports.submission : ports.plain;
    }
    return outgoing.port;
}

QString Line(const char* pattern, const QString& server, int port)
{
    // In one step, so that a "%1" typed into the server name stays as it was typed.
    return QString::fromLatin1(pattern).arg(server, QString::number(port));
}

storage::CListRecord StepRecord(SmtpMode mode, int port, const QString& server, const QString& user,
                                const QString& password)
{
    storage::CListRecord record;
    record.smtp.mode = static_cast<std::int32_t>(mode);
    record.smtp.port = port;
    record.smtp.timeout = kProbeStepTimeoutSeconds;
    record.smtp.server = server;
    record.smtp.user = user;
    record.smtp.password = password;
    return record;
}

} // namespace

int DefaultSmtpPort(SmtpMode mode)
{
    return storage::SmtpModePort(mode);
}

bool SmtpModeTakesCredentials(SmtpMode mode)
{
    return mode != SmtpMode::PopBeforeSmtp && mode != SmtpMode::PickupFolder;
}

void ChooseSmtpMode(OutgoingServer& outgoing, SmtpMode mode)
{
    outgoing.mode = mode;
    outgoing.port = DefaultSmtpPort(mode);
    if (!SmtpModeTakesCredentials(mode)) {
        outgoing.user.clear();
        outgoing.password.clear();
    }
    if (mode == SmtpMode::PickupFolder)
        outgoing.server.clear();
}

bool OutgoingPageComplete(const OutgoingServer& outgoing)
{
    // The pickup folder has no port; a server needs one, and an empty port field reads as 0.
    return !outgoing.server.isEmpty() && (outgoing.mode == SmtpMode::PickupFolder || outgoing.port > 0);
}

QString MaskedPasswordLine(const QString& password)
{
    // Only whether there is one: the log is on screen and may be copied into a support request.
    return password.isEmpty() ? QStringLiteral("Pass: ") : QStringLiteral("Pass: ***");
}

std::optional<ProbeOutcome> ProbeSmtp(const OutgoingServer& outgoing, const IncomingServer& mailbox,
                                      const storage::LanguageTexts& texts,
                                      const std::function<void(const QString&)>& log,
                                      const std::atomic_bool& cancel, const ProbePorts& ports)
{
    const QString& user = outgoing.sameCredentials ? mailbox.user : outgoing.user;
    const QString& password = outgoing.sameCredentials ? mailbox.password : outgoing.password;
    log(QStringLiteral("SMTP Server: %1").arg(outgoing.server));
    log(QStringLiteral("Username: %1").arg(user));
    log(MaskedPasswordLine(password));
    log(QStringLiteral(" "));

    WizardMailer mailer;
    for (const ProbeStep& step : kSteps) {
        if (cancel)
            return std::nullopt;
        const SmtpMode mode = step.mode.value_or(outgoing.mode);
        const int port = PortOf(step.port, outgoing, ports);
        mailer.ConfigureMailClient(StepRecord(mode, port, outgoing.server, user, password),
                                   QStringLiteral("auto"), true);
        log(Line(step.testLine, outgoing.server, port));
        const bool loggedIn = mailer.VerifySmtpLogin();
        log(Line(loggedIn ? step.okLine : step.failedLine, outgoing.server, port));
        if (!loggedIn)
            log(QStringLiteral(" "));
        mailer.CloseSmtpConnection();
        mailer.ClearLog();
        if (loggedIn) {
            log(texts[Text::ProbeSucceeded]);
            return ProbeOutcome{mode, port};
        }
    }
    log(texts[Text::ProbeAllFailed]);
    log(texts[Text::ProbeCheckSettings]);
    log(QString(kSeparatorWidth, QLatin1Char('=')));
    return std::nullopt;
}

} // namespace calvetta::wizard
