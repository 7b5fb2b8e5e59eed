// An SMTP client on one MailSocket: greets, secures the line (implicit TLS or STARTTLS, never falling back
// to plain text), logs in with AUTH PLAIN or LOGIN, and sends messages to one envelope recipient each,
// pipelined where the server offers PIPELINING. Every reply is read whole and logged after
// marker::SmtpReply; every failure closes the connection, so the next Open starts afresh.
#pragma once

#include "mail/kit/kit_log.h"
#include "mail/kit/kit_mailer.h"
#include "mail/kit/mail_socket.h"

#include <functional>
#include <optional>
#include <set>

#include <QByteArray>
#include <QList>
#include <QString>

namespace calvetta::mail {

// The longest line standard mail may carry, without its CR LF.
inline constexpr qsizetype kMaxMailLineBytes = 998;

// Who the client says it is and how it logs in. An empty user means no AUTH at all.
struct SmtpAccount
{
    QByteArray heloName;
    QByteArray user;
    QByteArray password;
};

class SmtpClient
{
public:
    explicit SmtpClient(KitLog& log);
    ~SmtpClient();
    SmtpClient(const SmtpClient&) = delete;
    SmtpClient& operator=(const SmtpClient&) = delete;

    // Connects, reads the greeting, says EHLO (HELO when EHLO is refused), upgrades with STARTTLS when the
    // transport asks for it, and logs in.
    bool Open(const ConnectionSettings& connection, const SmtpAccount& account);
    // Sends one message, given as DataBlock made it, from `sender` (empty for the null sender) to
    // `recipient`. Addresses holding CR, LF, NUL or angle brackets are refused before anything is sent.
    // `meanwhile`, when given, runs once the message has left and before the server's answer is read,
    // so that the caller's work for its next message overlaps the server's work on this one.
    bool Send(const QByteArray& sender, const QByteArray& recipient, const QByteArray& dataBlock,
              const std::function<void()>& meanwhile = {});
    // Says QUIT and closes. Its outcome is nobody's failure, so it leaves the log, the failure and the
    // last reply as it found them.
    void Quit();
    void Close();
    bool IsOpen() const;

    Failure LastFailure() const { return m_failure; }
    // The reply that decided the last operation, its lines joined by a space.
    const QString& LastReply() const { return m_lastReply; }
    // False when the last Send failed before the server took its sender: nothing of the message was
    // accepted, so it may safely go again on a new connection.
    bool SenderAccepted() const { return m_senderAccepted; }

private:
    struct Reply
    {
        int code = 0;
        QList<QByteArray> lines; // as they came, without CR LF
        QString text;            // the lines joined by a space
    };

    bool Greet();
    bool Hello();
    void NoteExtensions(const Reply& reply);
    bool UpgradeToTls();
    bool LogIn();
    bool LogInPlain();
    bool LogInLogin();
    bool Transact(const QByteArray& mailFrom, const QByteArray& rcptTo, const QByteArray& dataBlock,
                  const std::function<void()>& meanwhile);

    // Writes the commands in one write; `shown` is what the transcript shows instead (for secrets).
    bool Write(const QList<QByteArray>& commands, const QString& shown = {});
    bool WriteBytes(const QByteArray& bytes);
    std::optional<Reply> ReadReply();
    // Reads a reply and checks its first digit; a reply of another class fails the operation.
    bool Expect(int replyClass);
    bool Refused(const Reply& reply);
    bool Fail(Failure failure, const QString& reason = {});
    // The connection failed; the socket has logged why and closed.
    bool Lost();
    bool AuthFailed(const Reply& reply);

    KitLog& m_log;
    MailSocket m_socket;
    ConnectionSettings m_connection;
    SmtpAccount m_account;
    std::set<QByteArray> m_extensions;     // EHLO keywords, upper case
    std::set<QByteArray> m_authMechanisms; // upper case
    Failure m_failure = Failure::None;
    QString m_lastReply;
    bool m_senderAccepted = false;
};

// The message as it goes after DATA: its lines ended by CR LF (a bare LF or CR also ends a line), each
// line that starts with "." given a second one, and the final "." line. nullopt when a line is longer
// than kMaxMailLineBytes: the kit refuses such a message rather than break a line that the builder made.
std::optional<QByteArray> DataBlock(const QByteArray& message);

// Why these envelope addresses cannot go into a command, or empty when they can.
QString EnvelopeProblem(const QByteArray& sender, const QByteArray& recipient);

} // namespace calvetta::mail
