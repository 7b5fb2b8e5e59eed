// The kit's mail object: an SMTP client and a POP3 client with one set of settings, as a list's mail
// session uses them. Both connections may be open at once: a mailbox session answers messages over SMTP
// while its POP3 connection stays open.
//
// Every operation reports success as a boolean and leaves the transcript of a failure in LastErrorText,
// in the marker phrases of kit_log.h. A failure is either temporary (the server said 4xx, or the
// connection failed) or permanent (5xx); LastFailure() tells which.
#pragma once

#include "mail/kit/kit_email.h"
#include "mail/kit/kit_log.h"
#include "mail/kit/mail_socket.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QString>

namespace calvetta::mail {

enum class Failure
{
    None,
    Temporary, // worth trying again later: a 4xx reply, a time-out, a refused or cut connection
    Permanent, // the server refused for good: a 5xx reply
};

class SmtpClient;
class Pop3Client;

class KitMailer
{
public:
    KitMailer();
    virtual ~KitMailer();
    KitMailer(const KitMailer&) = delete;
    KitMailer& operator=(const KitMailer&) = delete;

    // --- settings; hosts are normalised as they are set (lower case, no "http://" or "https://", no "/"
    // in the SMTP host, trimmed). A port of 0 keeps the default of the transport.
    void SetHeloHostName(const QString& name) { m_heloHostName = name; }
    const QString& HeloHostName() const { return m_heloHostName; }
    void SetSmtpHost(const QString& host);
    const QString& SmtpHost() const { return m_smtpHost; }
    void SetSmtpPort(int port) { m_smtpPort = port; }
    void SetSmtpUsername(const QString& user) { m_smtpUser = user; }
    void SetSmtpPassword(const QString& password) { m_smtpPassword = password; }
    void SetSmtpSsl(bool on) { m_smtpSsl = on; }
    void SetStartTls(bool on) { m_startTls = on; }
    // The kit never makes a Message-ID of its own; the switch exists so that callers can say so.
    void SetAutoMessageId(bool on) { m_autoMessageId = on; }
    void SetPopHost(const QString& host);
    const QString& PopHost() const { return m_popHost; }
    void SetPopPort(int port) { m_popPort = port; }
    void SetPopUsername(const QString& user) { m_popUser = user; }
    void SetPopPassword(const QString& password) { m_popPassword = password; }
    void SetPopSsl(bool on) { m_popSsl = on; }
    void SetConnectTimeout(std::chrono::seconds timeout) { m_connectTimeout = timeout; }
    void SetReadTimeout(std::chrono::seconds timeout) { m_readTimeout = timeout; }
    // The most messages GetAllHeaders fetches; 0 for no limit.
    void SetMaxCount(int count) { m_maxCount = count; }
    // Deletions are committed at once: DeleteMultiple ends the POP3 session with QUIT.
    void SetImmediateDelete(bool on) { m_immediateDelete = on; }

    // --- SMTP
    // Connects, greets, secures and logs in (no AUTH for an empty user), and keeps the connection.
    bool OpenSmtpConnection();
    // Sends the message over the open connection, opening one when none is open, to the one recipient
    // of its first To address, from the address of its From field. The message is sent in its standard
    // form (standard_mail.h), with its lines ended by CR LF and dot-stuffed.
    bool SendEmail(const KitEmail& email);
    // The same with an explicit envelope, for the callers that build their own message bytes.
    // `meanwhile` runs once while the server takes the message in (SmtpClient::Send).
    bool SendMime(const QString& sender, const QString& recipient, const QByteArray& message,
                  const std::function<void()>& meanwhile = {});
    // The message as SendMime puts it on the wire: its standard form, lines ended by CR LF and
    // dot-stuffed, with the final dot. nullopt when it holds a line that mail cannot carry.
    static std::optional<QByteArray> WireForm(const QByteArray& message);
    // SendMime for a message that WireForm made beforehand, so that a caller can make its next
    // message while the server works on this one.
    bool SendWireForm(const QString& sender, const QString& recipient, const QByteArray& wireForm,
                      const std::function<void()>& meanwhile = {});
    // True when a connection and login with the current settings succeed; the connection is closed.
    bool VerifySmtpLogin();
    // Says QUIT and closes; harmless when no connection is open.
    void CloseSmtpConnection();
    bool IsSmtpConnected() const;

    // --- POP3
    // True when a login with the current settings succeeds, on a connection of its own.
    bool VerifyPopLogin();
    // Opens the mailbox and fetches each message's header and first `bodyLines` lines (at most
    // MaxCount messages, oldest first), each carrying its X-UIDL. The connection stays open.
    std::unique_ptr<KitEmailBundle> GetAllHeaders(int bodyLines);
    // The whole message of a header entry, over the open connection.
    std::unique_ptr<KitEmail> GetFullEmail(const KitEmail& header);
    // Deletes the messages with these UIDLs; true only when every one was deleted.
    bool DeleteMultiple(const KitStringArray& uidls);
    void Pop3EndSession();

    // --- the last failure
    QString LastErrorText() const { return m_log.Text(); }
    Failure LastFailure() const { return m_lastFailure; }
    // True when the last send failed on the message itself (its envelope or its lines, or the server's
    // answer to MAIL, RCPT or DATA); false when it failed before that: the connection, the greeting, TLS
    // or the login, which every other message would meet too.
    bool MessageRefused() const { return m_messageRefused; }
    // The server's last reply line, as it stood.
    const QString& LastReply() const { return m_lastReply; }
    void ClearLog() { m_log.Clear(); }

protected:
    KitLog m_log;
    Failure m_lastFailure = Failure::None;
    bool m_messageRefused = false;
    QString m_lastReply;

private:
    ConnectionSettings SmtpSettings() const;
    ConnectionSettings PopSettings() const;
    // The SMTP steps behind the public operations (kit_mailer.cpp).
    bool ConnectSmtp(SmtpClient& client);
    bool FinishSmtp(const SmtpClient& client, bool succeeded);
    bool RefuseSmtp(const QString& reason);

    QString m_heloHostName = QStringLiteral("localhost");
    QString m_smtpHost;
    int m_smtpPort = 0;
    QString m_smtpUser, m_smtpPassword;
    bool m_smtpSsl = false, m_startTls = false, m_autoMessageId = false;
    QString m_popHost;
    int m_popPort = 0;
    QString m_popUser, m_popPassword;
    bool m_popSsl = false;
    std::chrono::seconds m_connectTimeout{30}, m_readTimeout{30};
    int m_maxCount = 0;
    bool m_immediateDelete = false;

    std::unique_ptr<SmtpClient> m_smtp;
    std::unique_ptr<Pop3Client> m_pop3;
};

// The host as the kit takes it from a setting: lower case, without "http://" and "https://", trimmed,
// and for SMTP also without "/".
QString NormaliseHost(const QString& host, bool removeSlashes);

} // namespace calvetta::mail
