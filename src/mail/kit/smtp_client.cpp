#include "mail/kit/smtp_client.h"

#include <cctype>
#include <cstdint>
#include <cstring>

#include <QList>

namespace calvetta::mail {

namespace {

// RFC 5321 allows 512 bytes a reply line; a little more is tolerated, an endless line is not.
constexpr qsizetype kMaxReplyLineBytes = 8192;
// An EHLO reply is the longest one a server sends; a few dozen lines is already generous.
constexpr int kMaxReplyLines = 100;

constexpr int kPositive = 2;     // 2xx: done
constexpr int kIntermediate = 3; // 3xx: go on (DATA, AUTH challenges)
constexpr int kTransient = 4;    // 4xx: try again later

const QString kHidden = QStringLiteral("****");

// Eight bytes at a time and without an early end: nearly every message is 7-bit and is read to its end
// anyway, before each one that leaves.
bool HasEightBitBytes(const QByteArray& bytes)
{
    const char* const data = bytes.constData();
    const qsizetype size = bytes.size();
    std::uint64_t seen = 0;
    qsizetype at = 0;
    for (; at + qsizetype(sizeof seen) <= size; at += qsizetype(sizeof seen)) {
        std::uint64_t word;
        std::memcpy(&word, data + at, sizeof word);
        seen |= word;
    }
    for (; at < size; ++at)
        seen |= static_cast<unsigned char>(data[at]);
    return (seen & 0x8080808080808080ULL) != 0;
}

// "250-AUTH PLAIN LOGIN" and the old "250-AUTH=PLAIN LOGIN" both name AUTH and its mechanisms.
QList<QByteArray> SplitKeyword(const QByteArray& line)
{
    QByteArray text = line.toUpper();
    if (text.startsWith("AUTH="))
        text[4] = ' ';
    return text.split(' ');
}

} // namespace

SmtpClient::SmtpClient(KitLog& log) : m_log(log), m_socket(log)
{}

SmtpClient::~SmtpClient() = default;

bool SmtpClient::Open(const ConnectionSettings& connection, const SmtpAccount& account)
{
    Close();
    m_connection = connection;
    m_account = account;
    m_failure = Failure::None;
    if (!IsSafeCommandValue(account.heloName) || account.heloName.isEmpty())
        return Fail(Failure::Permanent, QStringLiteral("The HELO host name cannot go into a command."));
    if (connection.port == 0)
        return Fail(Failure::Permanent, QStringLiteral("The SMTP port is out of range."));
    if (!m_socket.Connect(connection))
        return Lost();
    if (!Greet() || !Hello())
        return false;
    if (connection.transport == Transport::StartTls && !UpgradeToTls())
        return false;
    return LogIn();
}

bool SmtpClient::Greet()
{
    return Expect(kPositive);
}

bool SmtpClient::Hello()
{
    m_extensions.clear();
    m_authMechanisms.clear();
    if (!Write({"EHLO " + m_account.heloName}))
        return false;
    const auto reply = ReadReply();
    if (!reply)
        return false;
    if (reply->code / 100 == kPositive) {
        NoteExtensions(*reply);
        return true;
    }
    // An old server that knows no EHLO says 5xx to it; such a server offers no extensions.
    if (reply->code / 100 == kTransient)
        return Refused(*reply);
    if (!Write({"HELO " + m_account.heloName}))
        return false;
    return Expect(kPositive);
}

void SmtpClient::NoteExtensions(const Reply& reply)
{
    // The first line greets; each further line names one extension and its parameters.
    for (qsizetype i = 1; i < reply.lines.size(); ++i) {
        const QList<QByteArray> words = SplitKeyword(reply.lines[i].mid(4));
        m_extensions.insert(words.front());
        if (words.front() == "AUTH")
            m_authMechanisms.insert(words.begin() + 1, words.end());
    }
}

bool SmtpClient::UpgradeToTls()
{
    // Going on without TLS would send the password and the mail in plain text where the list asked
    // for TLS, so a server that does not offer it is refused.
    if (!m_extensions.contains("STARTTLS"))
        return Fail(
            Failure::Permanent,
            QStringLiteral("The server does not offer STARTTLS; the kit does not go on in plain text."));
    if (!Write({"STARTTLS"}) || !Expect(kPositive))
        return false;
    if (!m_socket.StartTls())
        return Lost();
    // What the server said before TLS cannot be trusted; it says it again over the secured line.
    return Hello();
}

bool SmtpClient::LogIn()
{
    if (m_account.user.isEmpty())
        return true;
    // The caller chose the transport; a line that should be secured and is not never carries a password.
    if (m_connection.transport != Transport::Plain && !m_socket.IsEncrypted())
        return Fail(Failure::Permanent, QStringLiteral("The connection is not secured; no login is sent."));
    if (m_authMechanisms.contains("PLAIN"))
        return LogInPlain();
    if (m_authMechanisms.contains("LOGIN"))
        return LogInLogin();
    m_log.Add(QLatin1String(marker::SmtpAuthFailed));
    return Fail(Failure::Permanent, QStringLiteral("The server offers neither AUTH PLAIN nor AUTH LOGIN."));
}

bool SmtpClient::LogInPlain()
{
    const QByteArray credentials = '\0' + m_account.user + '\0' + m_account.password;
    if (!Write({"AUTH PLAIN " + credentials.toBase64()}, QStringLiteral("AUTH PLAIN ") + kHidden))
        return false;
    const auto reply = ReadReply();
    if (!reply)
        return false;
    return reply->code / 100 == kPositive || AuthFailed(*reply);
}

bool SmtpClient::LogInLogin()
{
    if (!Write({"AUTH LOGIN"}))
        return false;
    for (const QByteArray* secret : {&m_account.user, &m_account.password}) {
        const auto challenge = ReadReply();
        if (!challenge)
            return false;
        if (challenge->code / 100 != kIntermediate)
            return AuthFailed(*challenge);
        if (!Write({secret->toBase64()}, kHidden))
            return false;
    }
    const auto reply = ReadReply();
    if (!reply)
        return false;
    return reply->code / 100 == kPositive || AuthFailed(*reply);
}

bool SmtpClient::AuthFailed(const Reply& reply)
{
    m_log.Add(QLatin1String(marker::SmtpAuthFailed));
    return Refused(reply);
}

bool SmtpClient::Send(const QByteArray& sender, const QByteArray& recipient, const QByteArray& dataBlock,
                      const std::function<void()>& meanwhile)
{
    m_failure = Failure::None;
    m_senderAccepted = false;
    if (const QString problem = EnvelopeProblem(sender, recipient); !problem.isEmpty())
        return Fail(Failure::Permanent, problem);
    if (!IsOpen())
        return Fail(Failure::Temporary, QStringLiteral("No SMTP connection is open."));

    QByteArray mailFrom = "MAIL FROM:<" + sender + '>';
    if (m_extensions.contains("8BITMIME") && HasEightBitBytes(dataBlock))
        mailFrom += " BODY=8BITMIME";
    return Transact(mailFrom, "RCPT TO:<" + recipient + '>', dataBlock, meanwhile);
}

bool SmtpClient::Transact(const QByteArray& mailFrom, const QByteArray& rcptTo, const QByteArray& dataBlock,
                          const std::function<void()>& meanwhile)
{
    // With PIPELINING the three commands cost one round trip instead of three. Their replies come in
    // order; the first refusal decides, and the connection is dropped without sending the message.
    if (m_extensions.contains("PIPELINING")) {
        if (!Write({mailFrom, rcptTo, "DATA"}) || !Expect(kPositive))
            return false;
        m_senderAccepted = true;
        if (!Expect(kPositive) || !Expect(kIntermediate))
            return false;
    } else {
        if (!Write({mailFrom}) || !Expect(kPositive))
            return false;
        m_senderAccepted = true;
        if (!Write({rcptTo}) || !Expect(kPositive) || !Write({"DATA"}) || !Expect(kIntermediate))
            return false;
    }
    // The message and its final dot leave in one write: split in two, the final dot waits for the
    // acknowledgement of the message and every message costs a delayed ACK.
    m_log.Add(QStringLiteral("SmtpCmdSent: (the message, %1 bytes)").arg(dataBlock.size()));
    if (!WriteBytes(dataBlock))
        return false;
    if (meanwhile)
        meanwhile();
    return Expect(kPositive);
}

void SmtpClient::Quit()
{
    if (!IsOpen())
        return;
    const KitLog log = m_log;
    const Failure failure = m_failure;
    const QString reply = m_lastReply;
    if (Write({"QUIT"}))
        ReadReply();
    m_log = log;
    m_failure = failure;
    m_lastReply = reply;
    Close();
}

void SmtpClient::Close()
{
    m_socket.Close();
    m_extensions.clear();
    m_authMechanisms.clear();
}

bool SmtpClient::IsOpen() const
{
    return m_socket.IsOpen();
}

bool SmtpClient::Write(const QList<QByteArray>& commands, const QString& shown)
{
    QByteArray bytes;
    for (const QByteArray& command : commands) {
        // The last guard: a value with a line break inside would end the command and start another.
        if (!IsSafeCommandValue(command))
            return Fail(Failure::Permanent, QStringLiteral("A command held a line break and was not sent."));
        m_log.Add(QStringLiteral("SmtpCmdSent: ") + (shown.isEmpty() ? QString::fromUtf8(command) : shown));
        bytes += command + "\r\n";
    }
    return WriteBytes(bytes);
}

bool SmtpClient::WriteBytes(const QByteArray& bytes)
{
    // A server that closed an idle connection is seen here, not as a failed write.
    if (!m_socket.IsOpen())
        return Fail(Failure::Temporary, QStringLiteral("The connection was closed by the server."));
    return m_socket.Write(bytes) || Lost();
}

std::optional<SmtpClient::Reply> SmtpClient::ReadReply()
{
    Reply reply;
    for (;;) {
        const auto line = m_socket.ReadLine(kMaxReplyLineBytes);
        if (!line) {
            Lost();
            return std::nullopt;
        }
        // "250-text" goes on, "250 text" ends; smtp-sink ends its EHLO reply with a bare "250 ", and
        // some servers send a bare "250".
        const bool wellFormed = line->size() >= 3 && std::isdigit(static_cast<unsigned char>(line->at(0))) &&
                                std::isdigit(static_cast<unsigned char>(line->at(1))) &&
                                std::isdigit(static_cast<unsigned char>(line->at(2))) &&
                                (line->size() == 3 || line->at(3) == ' ' || line->at(3) == '-');
        if (!wellFormed || reply.lines.size() == kMaxReplyLines) {
            Fail(Failure::Temporary,
                 QStringLiteral("The server's reply cannot be read: ") + QString::fromUtf8(line->left(200)));
            return std::nullopt;
        }
        reply.lines << *line;
        if (line->size() == 3 || line->at(3) == ' ')
            break;
    }
    reply.code = reply.lines.front().left(3).toInt();
    reply.text = QString::fromUtf8(reply.lines.join(' '));
    m_lastReply = reply.text;
    m_log.AddReply(marker::SmtpReply, reply.text);
    return reply;
}

bool SmtpClient::Expect(int replyClass)
{
    const auto reply = ReadReply();
    if (!reply)
        return false;
    return reply->code / 100 == replyClass || Refused(*reply);
}

bool SmtpClient::Refused(const Reply& reply)
{
    return Fail(reply.code / 100 == kTransient ? Failure::Temporary : Failure::Permanent);
}

bool SmtpClient::Fail(Failure failure, const QString& reason)
{
    // The error texts quote the last reply. When the kit itself gives up, its reason stands in that
    // place, in parentheses so that nobody takes it for the server's words.
    if (!reason.isEmpty())
        m_log.AddReply(marker::SmtpReply, QLatin1Char('(') + reason + QLatin1Char(')'));
    m_failure = failure;
    m_socket.Close();
    return false;
}

bool SmtpClient::Lost()
{
    // The socket has logged why as its last line, unless it was closed already.
    const QString text = m_log.Text();
    QString reason = text.mid(text.lastIndexOf(QLatin1String("\r\n")) + 2);
    if (reason.isEmpty() || reason == QLatin1String("--"))
        reason = QStringLiteral("The connection was lost.");
    return Fail(Failure::Temporary, reason);
}

std::optional<QByteArray> DataBlock(const QByteArray& message)
{
    QByteArray block;
    block.reserve(message.size() + message.size() / 32 + 8);
    qsizetype start = 0;
    while (start < message.size()) {
        qsizetype end = start;
        while (end < message.size() && message[end] != '\n' && message[end] != '\r')
            ++end;
        if (end - start > kMaxMailLineBytes)
            return std::nullopt;
        if (message[start] == '.')
            block += '.';
        block.append(message.constData() + start, end - start);
        block += "\r\n";
        // CR LF is one line end; a bare CR or LF is one too.
        if (end < message.size() && message[end] == '\r' && end + 1 < message.size() &&
            message[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    block += ".\r\n";
    return block;
}

QString EnvelopeProblem(const QByteArray& sender, const QByteArray& recipient)
{
    const auto unfit = [](const QByteArray& address) {
        return !IsSafeCommandValue(address) || address.contains('<') || address.contains('>');
    };
    if (recipient.isEmpty())
        return QStringLiteral("The message has no recipient.");
    if (unfit(recipient))
        return QStringLiteral("The recipient's address holds a line break or an angle bracket: ") +
               QString::fromUtf8(recipient).simplified();
    if (unfit(sender))
        return QStringLiteral("The sender's address holds a line break or an angle bracket: ") +
               QString::fromUtf8(sender).simplified();
    return {};
}

} // namespace calvetta::mail
