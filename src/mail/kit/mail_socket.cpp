#include "mail/kit/mail_socket.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

namespace calvetta::mail {

namespace {

int Milliseconds(std::chrono::seconds seconds)
{
    return static_cast<int>(std::chrono::milliseconds(seconds).count());
}

// The system's store plus $SSL_CERT_FILE, which Qt does not read by itself.
QSslConfiguration TlsConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    const QByteArray extra = qgetenv("SSL_CERT_FILE");
    if (!extra.isEmpty()) {
        QList<QSslCertificate> authorities = configuration.caCertificates();
        authorities << QSslCertificate::fromPath(QString::fromLocal8Bit(extra), QSsl::Pem);
        configuration.setCaCertificates(authorities);
    }
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return configuration;
}

QString Endpoint(const ConnectionSettings& settings)
{
    return QStringLiteral("%1:%2").arg(settings.host).arg(settings.port);
}

} // namespace

MailSocket::MailSocket(KitLog& log) : m_log(log)
{}

MailSocket::~MailSocket() = default;

bool MailSocket::Connect(const ConnectionSettings& settings)
{
    Close();
    m_settings = settings;
    m_socket = std::make_unique<QSslSocket>();
    m_socket->setSslConfiguration(TlsConfiguration());
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_log.Add(QStringLiteral("Connecting to %1").arg(Endpoint(settings)));

    const QDeadlineTimer deadline(std::chrono::milliseconds(settings.connectTimeout));
    if (settings.transport == Transport::Tls)
        m_socket->connectToHostEncrypted(settings.host, settings.port);
    else
        m_socket->connectToHost(settings.host, settings.port);

    const bool connected = settings.transport == Transport::Tls
                               ? m_socket->waitForEncrypted(static_cast<int>(deadline.remainingTime()))
                               : m_socket->waitForConnected(static_cast<int>(deadline.remainingTime()));
    if (connected)
        return true;

    QString reason;
    switch (m_socket->error()) {
    case QAbstractSocket::HostNotFoundError:
        reason =
            QStringLiteral("%1: %2 %3")
                .arg(QLatin1String(marker::HostNotFound), QLatin1String(marker::HostName), settings.host);
        break;
    case QAbstractSocket::ConnectionRefusedError:
        reason = QStringLiteral("%1 (%2)").arg(QLatin1String(marker::NothingListening), Endpoint(settings));
        break;
    case QAbstractSocket::SocketTimeoutError:
        reason = QLatin1String(marker::Timeout);
        break;
    default:
        reason = m_socket->errorString();
        for (const QSslError& error : m_socket->sslHandshakeErrors())
            reason += QLatin1String("; ") + error.errorString();
        break;
    }
    Fail(QStringLiteral("%1 %2").arg(QLatin1String(marker::ConnectFailed), reason));
    return false;
}

bool MailSocket::StartTls()
{
    if (!IsOpen())
        return false;
    m_buffer.clear(); // nothing sent before the handshake may be taken as sent after it
    m_socket->startClientEncryption();
    if (m_socket->waitForEncrypted(Milliseconds(m_settings.connectTimeout)))
        return true;
    QString reason = m_socket->errorString();
    for (const QSslError& error : m_socket->sslHandshakeErrors())
        reason += QLatin1String("; ") + error.errorString();
    Fail(QStringLiteral("TLS negotiation failed: %1").arg(reason));
    return false;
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
