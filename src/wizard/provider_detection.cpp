#include "wizard/provider_detection.h"

#include "mail/kit/name_lookup.h"
#include "storage/language.h"
#include "texts/wizard_texts.h"

#include <vector>

namespace calvetta::wizard {

using storage::SmtpMode;

namespace {

struct ProviderRule
{
    QStringList patterns; // "@" and a domain, looked for anywhere in the lower-cased address
    QString imapHost, smtpHost;
    SmtpMode smtpMode;
    int smtpPort;
    bool webmail; // writes nothing; the servers are emptied when the result is shown
    bool endsDetection;
};

// Tested in order; a later match overwrites an earlier one. Every provider listed takes IMAP over TLS
// on 993. The webmail group's mailboxes no longer take a password login from a program like this one.
const std::vector<ProviderRule>& ProviderRules()
{
    static const std::vector<ProviderRule> rules = {
        {{QStringLiteral("@gmail.com"), QStringLiteral("@googlemail.com")},
         QStringLiteral("imap.gmail.com"),
         QStringLiteral("smtp.gmail.com"),
         SmtpMode::Ssl,
         465,
         false,
         false},
        {{QStringLiteral("@hotmail.com"), QStringLiteral("@outlook.com"), QStringLiteral("@live.com")},
         {},
         {},
         SmtpMode::Ssl,
         465,
         true,
         true},
        {{QStringLiteral("@gmx.net")},
         QStringLiteral("imap.gmx.net"),
         QStringLiteral("mail.gmx.net"),
         SmtpMode::StartTls,
         587,
         false,
         false},
        {{QStringLiteral("@yahoo.com"), QStringLiteral("@yahoo.de"), QStringLiteral("@yahoo.co.uk")},
         QStringLiteral("imap.mail.yahoo.com"),
         QStringLiteral("smtp.mail.yahoo.com"),
         SmtpMode::Ssl,
         465,
         false,
         false},
        {{QStringLiteral("@web.de")},
         QStringLiteral("imap.web.de"),
         QStringLiteral("smtp.web.de"),
         SmtpMode::StartTls,
         587,
         false,
         true},
    };
    return rules;
}

// Regional domains whose servers live under the provider's main domain; only the probing uses this.
struct RegionalDomain
{
    const char* regional;
    const char* main;
};
constexpr RegionalDomain kRegionalDomains[] = {
    {"gmx.de", "gmx.net"},
    {"gmx.at", "gmx.net"},
    {"gmx.ch", "gmx.net"},
};

const QStringList kImapPrefixes = {QStringLiteral("secureimap."), QStringLiteral("secure-imap."),
                                   QStringLiteral("imap.mail."),  QStringLiteral("imap."),
                                   QStringLiteral("imap-mail."),  QStringLiteral("imap4.")};
const QStringList kPopPrefixes = {QStringLiteral("securepop."), QStringLiteral("secure-pop."),
                                  QStringLiteral("pop3."),      QStringLiteral("pop."),
                                  QStringLiteral("incoming."),  QStringLiteral("mail.")};
const QStringList kSmtpPrefixes = {QStringLiteral("securesmtp."), QStringLiteral("secure-smtp."),
                                   QStringLiteral("smtp.mail."),  QStringLiteral("smtp."),
                                   QStringLiteral("outgoing."),   QStringLiteral("mail.")};

// Names under a top-level label that never exists (reserved for that): whatever they resolve to is
// what the resolver says for every unknown name.
const QStringList kProbeNames = {
    QStringLiteral("a7q.mailcheck.invalid"), QStringLiteral("b3x.mailcheck.invalid"),
    QStringLiteral("c9k.mailcheck.invalid"), QStringLiteral("imap.d2m.invalid"),
    QStringLiteral("pop.e5w.invalid"),       QStringLiteral("smtp.f8r.invalid"),
    QStringLiteral("mail.g4t.invalid"),      QStringLiteral("www.h6z.invalid"),
    QStringLiteral("i1n.invalid"),
};

QString MainDomain(const QString& domain)
{
    for (const RegionalDomain& entry : kRegionalDomains)
        if (domain == QLatin1String(entry.regional))
            return QLatin1String(entry.main);
    return domain;
}

bool Matches(const ProviderRule& rule, const QString& lowered)
{
    for (const QString& pattern : rule.patterns)
        if (lowered.contains(pattern))
            return true;
    return false;
}

DetectedServers FromRule(const ProviderRule& rule)
{
    DetectedServers detected;
    detected.source = DetectedServers::Source::ProviderTable;
    detected.incomingServer = rule.imapHost;
    detected.outgoingServer = rule.smtpHost;
    detected.outgoingMode = rule.smtpMode;
    detected.outgoingPort = rule.smtpPort;
    return detected;
}

} // namespace

QString SystemResolver::Lookup(const QString& host, std::chrono::milliseconds maxWait)
{
    return mail::KitSocket::dnsLookup(host, static_cast<int>(maxWait.count()));
}

bool AddressPageComplete(const QString& address, const QString& friendlyName)
{
    return !address.trimmed().isEmpty() && !friendlyName.trimmed().isEmpty();
}

QString AddressDomain(const QString& address)
{
    const QString lowered = address.trimmed().toLower();
    const qsizetype at = lowered.indexOf(QLatin1Char('@'));
    if (at < 0 || lowered.size() - at - 1 < 2)
        return {};
    return lowered.mid(at + 1);
}

bool IsWebmailAddress(const QString& address)
{
    const QString lowered = address.trimmed().toLower();
    for (const ProviderRule& rule : ProviderRules())
        if (rule.webmail && Matches(rule, lowered))
            return true;
    return false;
}

std::optional<DetectedServers> ProviderDetector::Detect(const QString& address,
                                                        const std::atomic_bool& cancel)
{
    const QString lowered = address.trimmed().toLower();
    const QString domain = MainDomain(AddressDomain(lowered));

    std::optional<DetectedServers> known;
    for (const ProviderRule& rule : ProviderRules()) {
        if (!Matches(rule, lowered))
            continue;
        if (rule.webmail) {
            DetectedServers webmail;
            webmail.source = DetectedServers::Source::Webmail;
            return webmail;
        }
        known = FromRule(rule);
        if (rule.endsDetection)
            return known;
    }
    if (known)
        return known;

    DetectedServers probed;
    const std::optional<QString> imap = FirstExisting(kImapPrefixes, domain, cancel);
    if (!imap)
        return std::nullopt;
    probed.incomingServer = *imap;
    if (probed.incomingServer.isEmpty()) {
        probed.incomingType = MailboxType::Pop3Tls;
        probed.incomingPort = 995;
        const std::optional<QString> pop = FirstExisting(kPopPrefixes, domain, cancel);
        if (!pop)
            return std::nullopt;
        probed.incomingServer = *pop;
    }
    const std::optional<QString> smtp = FirstExisting(kSmtpPrefixes, domain, cancel);
    if (!smtp)
        return std::nullopt;
    probed.outgoingServer = *smtp;
    return probed;
}

std::optional<QString> ProviderDetector::FirstExisting(const QStringList& prefixes, const QString& domain,
                                                       const std::atomic_bool& cancel)
{
    if (!AskProbeNames(cancel))
        return std::nullopt;
    for (const QString& prefix : prefixes) {
        if (cancel)
            return std::nullopt;
        const QString host = prefix + domain;
        if (HostExists(host))
            return host;
    }
    return QString();
}

bool ProviderDetector::AskProbeNames(const std::atomic_bool& cancel)
{
    if (!m_wildcardAnswers.isEmpty())
        return true;
    // Nine slow look-ups are the longest stretch of a detection, so a cancel is heeded between them;
    // a cancelled round keeps nothing, and the next detection asks all nine again.
    QStringList answers;
    for (const QString& name : kProbeNames) {
        if (cancel)
            return false;
        answers << m_resolver.Lookup(name, kLookupLimit);
    }
    m_wildcardAnswers = answers;
    return true;
}

bool ProviderDetector::HostExists(const QString& host)
{
    static const std::atomic_bool kNoCancel{false};
    AskProbeNames(kNoCancel);
    const QString answer = m_resolver.Lookup(host, kLookupLimit);
    return !answer.isEmpty() && !m_wildcardAnswers.contains(answer);
}

void ApplyDetection(const DetectedServers& detected, WizardContext& context)
{
    if (detected.source == DetectedServers::Source::Webmail) {
        context.incoming.server.clear();
        context.outgoing.server.clear();
        return;
    }
    context.incoming.server = detected.incomingServer;
    context.incoming.type = detected.incomingType;
    context.incoming.port = detected.incomingPort;
    context.outgoing.server = detected.outgoingServer;
    context.outgoing.mode = detected.outgoingMode;
    context.outgoing.port = detected.outgoingPort;
}

DetectionSummary SummariseDetection(const DetectedServers& detected, const WizardContext& context,
                                    const storage::LanguageTexts& texts)
{
    DetectionSummary summary;
    if (detected.source == DetectedServers::Source::Webmail) {
        summary.incoming = summary.outgoing = texts[Text::AutodetectWebmail];
        summary.staysOnPage = true;
        return summary;
    }
    summary.incoming =
        context.incoming.server.isEmpty() ? texts[Text::AutodetectNoIncoming] : context.incoming.server;
    summary.outgoing =
        context.outgoing.server.isEmpty() ? texts[Text::AutodetectNoOutgoing] : context.outgoing.server;
    return summary;
}

} // namespace calvetta::wizard
