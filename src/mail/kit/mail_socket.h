// A blocking, line-oriented connection to a mail server, plain or over TLS, on which the SMTP, POP3 and
// IMAP clients speak. Every wait has a time-out and every read a size bound; a failure is logged in the
// kit's marker phrases and closes the connection.
//
// TLS checks the certificate chain against the system's store plus the file that $SSL_CERT_FILE names,
// and checks the host name. StartTls never falls back to plain text.
#pragma once

#include "mail/kit/kit_log.h"

#include <chrono>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>

class QDeadlineTimer;
class QSslSocket;

namespace calvetta::mail {

enum class Transport
{
    Plain,
    Tls,      // TLS from the first byte
    StartTls, // plain until the protocol upgrades it; the client calls StartTls()
};

struct ConnectionSettings
{
    QString host;
    quint16 port = 0;
    Transport transport = Transport::Plain;
    std::chrono::seconds connectTimeout{30};
    std::chrono::seconds readTimeout{30};
};

// The longest line a server may send before the connection is given up (an endless line is an error).
inline constexpr qsizetype kMaxLineBytes = 1 << 20;

class MailSocket
{
public:
    explicit MailSocket(KitLog& log);
    ~MailSocket();
    MailSocket(const MailSocket&) = delete;
    MailSocket& operator=(const MailSocket&) = delete;

    // Looks the host up, connects (trying each of its addresses while time is left) and, for
    // Transport::Tls, completes the handshake, all within the connect time-out.
    bool Connect(const ConnectionSettings& settings);
    // Upgrades the open plain connection to TLS; a failure is logged as a failure to connect.
    bool StartTls();

    // One line without its CR LF; nullopt on time-out, a cut connection or a line over maxBytes.
    std::optional<QByteArray> ReadLine(qsizetype maxBytes = kMaxLineBytes);
    // Exactly `count` bytes (an IMAP literal); nullopt as for ReadLine.
    std::optional<QByteArray> ReadBytes(qsizetype count);
    // Writes everything and waits until it has left; false on a failure.
    bool Write(const QByteArray& bytes);

    void Close();
    bool IsOpen() const;
    bool IsEncrypted() const;

private:
    bool ConnectTo(const QString& address, const QDeadlineTimer& deadline);
    QString ConnectionError() const;
    // Logs a failure to connect after marker::ConnectFailed, closes and returns false.
    bool Failed(const QString& reason);
    bool WaitForData();
    void Fail(const QString& line);

    KitLog& m_log;
    ConnectionSettings m_settings;
    std::unique_ptr<QSslSocket> m_socket;
    QByteArray m_buffer;
};

// True when the text can go into a command line: no CR, LF or NUL that could end the command early.
bool IsSafeCommandValue(const QByteArray& value);

} // namespace calvetta::mail
