#include "mail/kit/mail_socket.h"

#include "mail/kit/name_lookup.h"
#include "mail/kit/tls_configuration.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

namespace calvetta::mail {

namespace {

int Milliseconds(std::chrono::seconds seconds)
{
    return static_cast<int>(std::chrono::milliseconds(seconds).count());
}

QString Endpoint(const ConnectionSettings& settings)
{
    return QStringLiteral("%1:%2").arg(settings.host).arg(settings.port);
}

// The socket's error, and each certificate error that it does not already say.
QString TlsErrorText(const QSslSocket& socket)
{
    QString text = socket.errorString();
    for (const QSslError& error : socket.sslHandshakeErrors())
        if (!text.contains(error.errorString()))
            text += QLatin1String("; ") + error.errorString();
    return text;
}

} // namespace

MailSocket::MailSocket(KitLog& log) : m_log(log)
{}

MailSocket::~MailSocket() = default;

bool MailSocket::Connect(const ConnectionSettings& settings)
{
    Close();
    m_settings = settings;
    m_log.Add(QStringLiteral("Connecting to %1").arg(Endpoint(settings)));
    const QDeadlineTimer deadline(std::chrono::milliseconds(settings.connectTimeout));

    // Qt would look the name up itself, inside waitForConnected and without a time-out: a silent
    // resolver would hold the caller for as long as the resolver's own retries last.
    QStringList addresses{settings.host};
    if (QHostAddress(settings.host).isNull()) {
        const HostLookup lookup =
            LookUpHost(settings.host, std::chrono::milliseconds(deadline.remainingTime()));
        if (lookup.timedOut)
            return Failed(QLatin1String(marker::Timeout));
        if (lookup.addresses.isEmpty())
            return Failed(QStringLiteral("%1: %2 %3")
                              .arg(QLatin1String(marker::HostNotFound), QLatin1String(marker::HostName),
                                   settings.host));
        addresses = lookup.addresses;
    }

    // Each address in turn, as long as time is left: a host with one address down is still reached.
    QString reason;
    for (const QString& address : addresses) {
        if (ConnectTo(address, deadline))
            return true;
        reason = ConnectionError();
        // Another address helps only where this one could not be reached at all.
        const auto error = m_socket->error();
        if (deadline.hasExpired() ||
            (error != QAbstractSocket::ConnectionRefusedError && error != QAbstractSocket::NetworkError))
            break;
    }
    return Failed(reason);
}

bool MailSocket::ConnectTo(const QString& address, const QDeadlineTimer& deadline)
{
    m_socket = std::make_unique<QSslSocket>();
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // The certificate must name the host as the list gives it, not the address it resolved to.
    m_socket->setPeerVerifyName(m_settings.host);
    // The authorities are read only for a line that is secured: reading them took 55 ms, longer than
    // the twenty messages of a connection take, and a plain connection would pay that at every reconnect.
    if (m_settings.transport == Transport::Tls) {
        m_socket->setSslConfiguration(TlsConfiguration());
        m_socket->connectToHostEncrypted(address, m_settings.port, m_settings.host);
        return m_socket->waitForEncrypted(static_cast<int>(deadline.remainingTime()));
    }
    m_socket->connectToHost(address, m_settings.port);
    return m_socket->waitForConnected(static_cast<int>(deadline.remainingTime()));
}

QString MailSocket::ConnectionError() const
{
    switch (m_socket->error()) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("%1 (%2)").arg(QLatin1String(marker::NothingListening), Endpoint(m_settings));
    case QAbstractSocket::SocketTimeoutError:
        return QLatin1String(marker::Timeout);
    default:
        return TlsErrorText(*m_socket);
    }
}

bool MailSocket::Failed(const QString& reason)
{
    Fail(QStringLiteral("%1 %2").arg(QLatin1String(marker::ConnectFailed), reason));
    return false;
}

bool MailSocket::StartTls()
{
    if (!IsOpen())
        return false;
    m_buffer.clear(); // nothing sent before the handshake may be taken as sent after it
    m_socket->setSslConfiguration(TlsConfiguration());
    m_socket->startClientEncryption();
    if (m_socket->waitForEncrypted(Milliseconds(m_settings.connectTimeout)))
        return true;
    // Securing the line is part of connecting: the error texts find the reason behind that marker.
    return Failed(QStringLiteral("TLS negotiation failed: %1").arg(TlsErrorText(*m_socket)));
}

bool MailSocket::WaitForData()
{
    if (m_socket->bytesAvailable() > 0)
        return true;
    if (m_socket->state() == QAbstractSocket::ConnectedState &&
        m_socket->waitForReadyRead(Milliseconds(m_settings.readTimeout)))
        return true;
    if (m_socket->error() == QAbstractSocket::SocketTimeoutError)
        Fail(QLatin1String(marker::Timeout));
    else
        Fail(QStringLiteral("The connection was closed by the server: %1").arg(m_socket->errorString()));
    return false;
}

std::optional<QByteArray> MailSocket::ReadLine(qsizetype maxBytes)
{
    // A server may send its last line and close at once: what arrived is still read.
    if (!m_socket)
        return std::nullopt;
    for (;;) {
        const qsizetype end = m_buffer.indexOf('\n');
        if (end >= 0) {
            QByteArray line = m_buffer.left(end);
            m_buffer.remove(0, end + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            return line;
        }
        if (m_buffer.size() > maxBytes) {
            Fail(QStringLiteral("The server sent a line longer than %1 bytes.").arg(maxBytes));
            return std::nullopt;
        }
        if (!WaitForData())
            return std::nullopt;
        m_buffer += m_socket->readAll();
    }
}

std::optional<QByteArray> MailSocket::ReadBytes(qsizetype count)
{
    if (!m_socket)
        return std::nullopt;
    while (m_buffer.size() < count) {
        if (!WaitForData())
            return std::nullopt;
        m_buffer += m_socket->readAll();
    }
    QByteArray bytes = m_buffer.left(count);
    m_buffer.remove(0, count);
    return bytes;
}

bool MailSocket::Write(const QByteArray& bytes)
{
    if (!IsOpen())
        return false;
    if (m_socket->write(bytes) != bytes.size()) {
        Fail(QStringLiteral("Cannot send to the server: %1").arg(m_socket->errorString()));
        return false;
    }
    // Handed to the system at once where it has room, as it nearly always has: a wait only when not.
    m_socket->flush();
    while (m_socket->bytesToWrite() > 0) {
        if (!m_socket->waitForBytesWritten(Milliseconds(m_settings.readTimeout))) {
            Fail(m_socket->error() == QAbstractSocket::SocketTimeoutError
                     ? QLatin1String(marker::Timeout)
                     : QStringLiteral("Cannot send to the server: %1").arg(m_socket->errorString()));
            return false;
        }
    }
    return true;
}

void MailSocket::Close()
{
    if (m_socket) {
        m_socket->abort();
        m_socket.reset();
    }
    m_buffer.clear();
}

bool MailSocket::IsOpen() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

bool MailSocket::IsEncrypted() const
{
    return m_socket && m_socket->isEncrypted();
}

void MailSocket::Fail(const QString& line)
{
    m_log.Add(line);
    Close();
}

bool IsSafeCommandValue(const QByteArray& value)
{
    return !value.contains('\r') && !value.contains('\n') && !value.contains('\0');
}

} // namespace calvetta::mail
