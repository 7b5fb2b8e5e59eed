// Provider detection on the list-address page: the incoming and outgoing servers guessed from the
// list's address, first from a short table of well-known providers, else by looking up the usual host
// names under the address's domain.
#pragma once

#include "storage/language.h"
#include "wizard/wizard_context.h"

#include <atomic>
#include <chrono>
#include <optional>

#include <QString>
#include <QStringList>

namespace calvetta::wizard {

// The name look-up the detection asks; a test gives its own.
class HostResolver
{
public:
    virtual ~HostResolver() = default;
    // The host's address as text; empty when it does not resolve within `maxWait`.
    virtual QString Lookup(const QString& host, std::chrono::milliseconds maxWait) = 0;
};

// The machine's resolver, through the mail kit.
class SystemResolver : public HostResolver
{
public:
    QString Lookup(const QString& host, std::chrono::milliseconds maxWait) override;
};

// The longest wait for one name.
inline constexpr std::chrono::milliseconds kLookupLimit{3000};

// The page may go on when both the address and the sender name, trimmed, are given.
bool AddressPageComplete(const QString& address, const QString& friendlyName);
// The part after the first "@" of the lower-cased address, when at least two characters follow it;
// else empty.
QString AddressDomain(const QString& address);
// True for the addresses of a provider whose mailboxes a list cannot log in to.
bool IsWebmailAddress(const QString& address);

struct DetectedServers
{
    enum class Source
    {
        ProviderTable, // a known provider: no look-ups
        Webmail,       // nothing usable; the pages' servers are to be emptied
        Probed,        // found (or not) by look-ups
    };
    Source source = Source::Probed;
    QString incomingServer;
    MailboxType incomingType = MailboxType::ImapTls;
    int incomingPort = 993;
    QString outgoingServer;
    storage::SmtpMode outgoingMode = storage::SmtpMode::Ssl;
    int outgoingPort = 465;
};

class ProviderDetector
{
public:
    explicit ProviderDetector(HostResolver& resolver) : m_resolver(resolver) {}

    // The servers for the address; nullopt when `cancel` was set, which is looked at before each
    // look-up, so a cancel takes effect within one look-up's limit.
    std::optional<DetectedServers> Detect(const QString& address, const std::atomic_bool& cancel);

    // True when the host resolves to an address that the resolver does not give to every name (a
    // resolver that answers for names that do not exist gives itself away on the probe names, which
    // are asked once per detector).
    bool HostExists(const QString& host);
    const QStringList& WildcardAnswers() const { return m_wildcardAnswers; }

private:
    // False when `cancel` was set before all nine probe names were asked.
    bool AskProbeNames(const std::atomic_bool& cancel);
    std::optional<QString> FirstExisting(const QStringList& prefixes, const QString& domain,
                                         const std::atomic_bool& cancel);

    HostResolver& m_resolver;
    QStringList m_wildcardAnswers;
};

// Puts what was detected into the pages' servers; for a webmail address both servers are emptied.
void ApplyDetection(const DetectedServers& detected, WizardContext& context);

// The two lines of the dialog that shows the result, from the servers the pages now hold.
struct DetectionSummary
{
    QString incoming, outgoing;
    bool staysOnPage = false; // webmail: the user must give another address
};
// In the words of `texts`.
DetectionSummary SummariseDetection(const DetectedServers& detected, const WizardContext& context,
                                    const storage::LanguageTexts& texts);

} // namespace calvetta::wizard
