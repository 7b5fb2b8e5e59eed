// The POP3 half of KitMailer: a mailbox session of header fetch, whole messages, deletion and QUIT.
#include "mail/kit/kit_mailer.h"
#include "mail/kit/pop3_client.h"

#include <set>

namespace calvetta::mail {

namespace {

constexpr quint16 kPop3Port = 110;
constexpr quint16 kPop3sPort = 995;

// Takes the outcome of a POP3 operation into the mailer's state. A success leaves an empty log.
bool Finish(bool ok, const Pop3Client& pop3, KitLog& log, Failure& failure, QString& reply)
{
    reply = pop3.LastReply();
    failure = ok ? Failure::None : pop3.LastFailure();
    if (!ok && failure == Failure::None)
        failure = Failure::Permanent; // the kit refused on its own, such as for an unknown UIDL
    if (ok)
        log.Clear();
    return ok;
}

// The session is the one GetAllHeaders opened; when it has been lost, a new one is opened, in which the
// message numbers are taken afresh from the server's listing.
bool EnsureOpen(std::unique_ptr<Pop3Client>& pop3, KitLog& log, const ConnectionSettings& settings,
                const QString& user, const QString& password)
{
    if (pop3 && pop3->IsOpen())
        return true;
    pop3 = std::make_unique<Pop3Client>(log);
    return pop3->Open(settings, user, password);
}

// Each message's header and first body lines, oldest first, at most maxCount of them (0: all).
std::unique_ptr<KitEmailBundle> FetchHeaders(Pop3Client& pop3, int bodyLines, int maxCount)
{
    auto listing = pop3.Uidl();
    if (!listing)
        return nullptr;
    if (maxCount > 0 && listing->size() > static_cast<size_t>(maxCount))
        listing->resize(static_cast<size_t>(maxCount));
    auto bundle = std::make_unique<KitEmailBundle>();
    for (const Pop3Client::Listing& entry : *listing) {
        const auto header = pop3.Top(entry.number, bodyLines);
        if (!header)
            return nullptr;
        // A message that does not parse still takes its place, so that the caller sees it and its UIDL.
        KitEmail email;
        email.SetFromReceivedText(*header);
        email.SetUidl(entry.uidl);
        bundle->Append(std::move(email));
    }
    return bundle;
}

std::unique_ptr<KitEmail> FetchMessage(Pop3Client& pop3, KitLog& log, const QString& uidl)
{
    const auto number = pop3.NumberOf(uidl);
    const auto source = number ? pop3.Retr(*number) : std::nullopt;
    if (!source)
        return nullptr;
    auto email = std::make_unique<KitEmail>();
    if (!email->SetFromReceivedText(*source)) {
        log.Add(QStringLiteral("The message with the UIDL %1 cannot be read as a MIME message.").arg(uidl));
        return nullptr;
    }
    email->SetUidl(uidl);
    return email;
}

// All or nothing: the caller takes a failed deletion to mean that every message stays, and drops what
// it made of them, so none may be deleted behind its back.
bool MarkAllDeleted(Pop3Client& pop3, KitLog& log, const std::vector<QString>& uidls)
{
    for (const QString& uidl : uidls) {
        const auto number = pop3.NumberOf(uidl);
        if (number && pop3.Dele(*number))
            continue;
        if (pop3.IsOpen() && pop3.Rset())
            log.Add(QStringLiteral("No message is deleted."));
        else
            pop3.Close(); // without QUIT the server keeps every message
        return false;
    }
    return true;
}

} // namespace

ConnectionSettings KitMailer::PopSettings() const
{
    ConnectionSettings settings;
    settings.host = m_popHost;
    const int port = m_popPort != 0 ? m_popPort : (m_popSsl ? kPop3sPort : kPop3Port);
    // A port outside the range is passed on as 0, at which the connection fails, rather than cut short
    // to some other port.
    settings.port = port > 0 && port <= 0xffff ? static_cast<quint16>(port) : 0;
    settings.transport = m_popSsl ? Transport::Tls : Transport::Plain;
    settings.connectTimeout = m_connectTimeout;
    settings.readTimeout = m_readTimeout;
    return settings;
}

bool KitMailer::VerifyPopLogin()
{
    m_log.Clear();
    Pop3Client probe(m_log);
    const bool ok = probe.Open(PopSettings(), m_popUser, m_popPassword);
    if (ok)
        probe.Quit();
    return Finish(ok, probe, m_log, m_lastFailure, m_lastReply);
}

std::unique_ptr<KitEmailBundle> KitMailer::GetAllHeaders(int bodyLines)
{
    Pop3EndSession();
    m_log.Clear();
    m_pop3 = std::make_unique<Pop3Client>(m_log);
    std::unique_ptr<KitEmailBundle> bundle;
    if (m_pop3->Open(PopSettings(), m_popUser, m_popPassword))
        bundle = FetchHeaders(*m_pop3, bodyLines, m_maxCount);
    Finish(bundle != nullptr, *m_pop3, m_log, m_lastFailure, m_lastReply);
    return bundle;
}

std::unique_ptr<KitEmail> KitMailer::GetFullEmail(const KitEmail& header)
{
    m_log.Clear();
    QString uidl = header.Uidl();
    if (uidl.isEmpty())
        uidl = header.Header(QStringLiteral("X-UIDL")).trimmed();
    std::unique_ptr<KitEmail> email;
    if (EnsureOpen(m_pop3, m_log, PopSettings(), m_popUser, m_popPassword))
        email = FetchMessage(*m_pop3, m_log, uidl);
    Finish(email != nullptr, *m_pop3, m_log, m_lastFailure, m_lastReply);
    return email;
}

bool KitMailer::DeleteMultiple(const KitStringArray& uidls)
{
    m_log.Clear();
    // A message may be queued twice; a second DELE of it would be refused.
    std::vector<QString> pending;
    std::set<QString> seen;
    for (const QString& uidl : uidls) {
        if (seen.insert(uidl).second)
            pending.push_back(uidl);
    }
    if (pending.empty()) {
        m_lastFailure = Failure::None;
        return true;
    }
    bool ok = EnsureOpen(m_pop3, m_log, PopSettings(), m_popUser, m_popPassword) &&
              MarkAllDeleted(*m_pop3, m_log, pending);
    if (ok && m_immediateDelete)
        ok = m_pop3->Quit(); // QUIT commits the deletions
    return Finish(ok, *m_pop3, m_log, m_lastFailure, m_lastReply);
}

void KitMailer::Pop3EndSession()
{
    if (!m_pop3 || !m_pop3->IsOpen()) {
        m_pop3.reset();
        return; // nothing to end: a failure before stays in the log
    }
    m_log.Clear();
    Finish(m_pop3->Quit(), *m_pop3, m_log, m_lastFailure, m_lastReply);
    m_pop3.reset();
}

} // namespace calvetta::mail
