#include "mail/kit/pop3_client.h"

namespace calvetta::mail {

namespace {

// Response codes (RFC 2449, RFC 3206) by which a server says that a refusal will pass.
constexpr const char* kTemporaryCodes[] = {"[IN-USE]", "[LOGIN-DELAY]", "[SYS/TEMP]"};

Failure KindOfRefusal(const QByteArray& reply)
{
    for (const char* code : kTemporaryCodes) {
        if (reply.contains(code))
            return Failure::Temporary;
    }
    return Failure::Permanent;
}

QByteArray Number(int value)
{
    return QByteArray::number(value);
}

} // namespace

Pop3Client::Pop3Client(KitLog& log) : m_log(log), m_socket(log)
{}

Pop3Client::~Pop3Client() = default;

bool Pop3Client::Open(const ConnectionSettings& settings, const QString& user, const QString& password)
{
    m_listing.reset();
    if (!m_socket.Connect(settings))
        return ConnectionLost();
    if (!ReadStatus()) {
        Close();
        return false;
    }
    if (settings.transport == Transport::StartTls) {
        if (!Command("STLS")) {
            m_log.Add(QStringLiteral("The server does not secure the connection with STLS; the session ends "
                                     "here instead of going on in plain text."));
            Close();
            return false;
        }
        if (!m_socket.StartTls())
            return ConnectionLost();
    }
    return Login(user, password);
}

bool Pop3Client::Login(const QString& user, const QString& password)
{
    const QByteArray userBytes = user.toUtf8();
    const QByteArray passwordBytes = password.toUtf8();
    if (!IsSafeCommandValue(userBytes) || !IsSafeCommandValue(passwordBytes)) {
        m_log.Add(QStringLiteral("%1: the user name or password holds a line break and is not sent.")
                      .arg(QLatin1String(marker::AuthFailed)));
        m_lastFailure = Failure::Permanent;
        Close();
        return false;
    }
    if (Command("USER " + userBytes) &&
        Command("PASS " + passwordBytes, QStringLiteral("PASS (the password is not shown)")))
        return true;
    if (IsOpen()) {
        m_log.Add(QStringLiteral("%1 for the user %2").arg(QLatin1String(marker::AuthFailed), user));
        Close();
    }
    return false;
}

std::optional<Pop3Client::MailboxSize> Pop3Client::Stat()
{
    if (!Command("STAT"))
        return std::nullopt;
    // "+OK 2 320"
    const QStringList words = m_lastReply.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool countOk = false, sizeOk = false;
    MailboxSize size;
    if (words.size() >= 3) {
        size.messages = words[1].toInt(&countOk);
        size.bytes = words[2].toLongLong(&sizeOk);
    }
    if (countOk && sizeOk && size.messages >= 0)
        return size;
    m_log.AddReply(marker::PopReply, m_lastReply);
    m_lastFailure = Failure::Permanent;
    return std::nullopt;
}

std::optional<std::vector<Pop3Client::Listing>> Pop3Client::Uidl()
{
    if (!Command("UIDL"))
        return std::nullopt;
    const auto answer = ReadAnswer();
    if (!answer)
        return std::nullopt;
    std::vector<Listing> listing;
    for (const QByteArray& line : answer->split('\n')) {
        const QByteArray entry = line.trimmed();
        if (entry.isEmpty())
            continue;
        // "1 000000015f3ee5b1"
        const qsizetype space = entry.indexOf(' ');
        bool numberOk = false;
        const int number = space > 0 ? entry.left(space).toInt(&numberOk) : 0;
        const QByteArray uidl = space > 0 ? entry.mid(space + 1).trimmed() : QByteArray();
        if (!numberOk || number <= 0 || uidl.isEmpty()) {
            m_log.Add(
                QStringLiteral("The server sent a malformed UIDL line: %1").arg(QString::fromUtf8(entry)));
            m_lastFailure = Failure::Permanent;
            return std::nullopt;
        }
        listing.push_back({number, QString::fromUtf8(uidl)});
    }
    m_listing = listing;
    return listing;
}

std::optional<int> Pop3Client::NumberOf(const QString& uidl)
{
    if (!m_listing && !Uidl())
        return std::nullopt;
    for (const Listing& entry : *m_listing) {
        if (entry.uidl == uidl)
            return entry.number;
    }
    m_log.Add(QStringLiteral("The mailbox holds no message with the UIDL %1.").arg(uidl));
    m_lastFailure = Failure::Permanent;
    return std::nullopt;
}

std::optional<QByteArray> Pop3Client::Top(int number, int lines)
{
    if (!Command("TOP " + Number(number) + ' ' + Number(std::max(lines, 0))))
        return std::nullopt;
    return ReadAnswer();
}

std::optional<QByteArray> Pop3Client::Retr(int number)
{
    if (!Command("RETR " + Number(number)))
        return std::nullopt;
    return ReadAnswer();
}

bool Pop3Client::Dele(int number)
{
    return Command("DELE " + Number(number));
}

bool Pop3Client::Rset()
{
    return Command("RSET");
}

bool Pop3Client::Quit()
{
    const bool ended = IsOpen() && Command("QUIT");
    Close();
    return ended;
}

void Pop3Client::Close()
{
    m_socket.Close();
    m_listing.reset();
}

bool Pop3Client::Command(const QByteArray& command, const QString& shown)
{
    if (!IsOpen()) {
        m_log.Add(QStringLiteral("No POP3 connection is open for %1.").arg(shown));
        return ConnectionLost();
    }
    m_log.Add(QStringLiteral("> ") + shown);
    if (!m_socket.Write(command + "\r\n"))
        return ConnectionLost();
    return ReadStatus();
}

bool Pop3Client::ReadStatus()
{
    const auto line = m_socket.ReadLine();
    if (!line)
        return ConnectionLost();
    m_lastReply = QString::fromUtf8(*line);
    if (line->startsWith("+OK")) {
        m_log.Add(QStringLiteral("< ") + m_lastReply);
        m_lastFailure = Failure::None;
        return true;
    }
    m_log.AddReply(marker::PopReply, m_lastReply);
    if (line->startsWith("-ERR")) {
        m_lastFailure = KindOfRefusal(*line);
        return false;
    }
    // Not POP3 at all: nothing more on this connection can be trusted.
    m_log.Add(QStringLiteral("The server's answer is not a POP3 status line."));
    Close();
    m_lastFailure = Failure::Temporary;
    return false;
}

// The lines of a multi-line answer up to its lone ".", dot-unstuffed, each ended by CR LF.
std::optional<QByteArray> Pop3Client::ReadAnswer()
{
    QByteArray answer;
    for (;;) {
        auto line = m_socket.ReadLine();
        if (!line) {
            ConnectionLost();
            return std::nullopt;
        }
        if (*line == ".")
            return answer;
        if (line->startsWith('.'))
            line->remove(0, 1);
        if (answer.size() + line->size() + 2 > kMaxPop3AnswerBytes) {
            m_log.Add(QStringLiteral("The server's answer is longer than %1 bytes and is not read.")
                          .arg(kMaxPop3AnswerBytes));
            Close();
            m_lastFailure = Failure::Permanent;
            return std::nullopt;
        }
        answer += *line;
        answer += "\r\n";
    }
}

bool Pop3Client::ConnectionLost()
{
    m_lastFailure = Failure::Temporary;
    m_listing.reset();
    return false;
}

} // namespace calvetta::mail
