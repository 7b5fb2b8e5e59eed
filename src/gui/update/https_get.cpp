#include "gui/update/https_get.h"

#include "mail/kit/tls_configuration.h"

#include <QEventLoop>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

namespace calvetta::gui {

namespace {

constexpr quint16 kHttpsPort = 443;
// The status line and headers of a plain file's reply are a few hundred bytes.
constexpr qsizetype kHeaderLimit = 16 * 1024;
const QByteArray kHeaderEnd = QByteArrayLiteral("\r\n\r\n");

// Only a bare host with an optional port: a setting with a path, a user or a query is a mistake, and
// nothing of it is sent anywhere.
std::optional<QUrl> HostAddress(const QString& host)
{
    const QUrl url(QStringLiteral("https://") + host, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.path().isEmpty() || !url.userInfo().isEmpty() ||
        url.hasQuery() || url.hasFragment())
        return std::nullopt;
    return url;
}

// Sends the request once the peer is verified and reads until it closes. A local event loop, for the
// peer's closing alert shows only to a socket that is read as its signals come: it waits for no user
// input, so nothing else can be started meanwhile. nullopt when the handshake fails, the time runs out
// or the bound is passed.
std::optional<QByteArray> Exchange(QSslSocket& socket, const QUrl& address, const QByteArray& request)
{
    QEventLoop loop;
    QByteArray reply;
    bool encrypted = false;
    bool ended = false;
    const auto take = [&] {
        reply += socket.readAll();
        if (reply.size() > kHeaderLimit + kReplyBodyLimit)
            loop.quit();
    };
    const auto end = [&] {
        ended = encrypted;
        loop.quit();
    };
    QObject::connect(&socket, &QSslSocket::encrypted, &loop, [&] {
        encrypted = true;
        socket.write(request);
    });
    QObject::connect(&socket, &QSslSocket::readyRead, &loop, take);
    QObject::connect(&socket, &QSslSocket::disconnected, &loop, end);
    QObject::connect(&socket, &QSslSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError error) {
        // Only a peer that closes after its handshake has ended its reply; every other error is a failure.
        if (error == QAbstractSocket::RemoteHostClosedError)
            end();
        else
            loop.quit();
    });
    QTimer::singleShot(kRequestTime, &loop, &QEventLoop::quit);
    socket.connectToHostEncrypted(address.host(), static_cast<quint16>(address.port(kHttpsPort)));
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!ended)
        return std::nullopt;
    take();
    if (reply.size() > kHeaderLimit + kReplyBodyLimit)
        return std::nullopt;
    return reply;
}

} // namespace

std::optional<HttpReply> ParseHttpReply(const QByteArray& reply)
{
    const qsizetype headerEnd = reply.indexOf(kHeaderEnd);
    if (!reply.startsWith("HTTP/") || headerEnd < 0 || headerEnd > kHeaderLimit)
        return std::nullopt;
    const QList<QByteArray> lines = reply.left(headerEnd).split('\n');
    const QList<QByteArray> statusLine = lines.front().simplified().split(' ');
    bool numeric = false;
    HttpReply parsed;
    parsed.status = statusLine.size() >= 2 ? statusLine[1].toInt(&numeric) : 0;
    if (!numeric)
        return std::nullopt;
    parsed.body = reply.mid(headerEnd + kHeaderEnd.size());
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "transfer-encoding" && value.toLower() != "identity")
            return std::nullopt; // not for an HTTP/1.0 request; nothing here can read it
        if (name == "content-length") {
            bool ok = false;
            const qlonglong length = value.toLongLong(&ok);
            if (!ok || length < 0 || length > parsed.body.size())
                return std::nullopt; // the transfer was cut off
            parsed.body.truncate(length);
        }
    }
    if (parsed.body.size() > kReplyBodyLimit)
        return std::nullopt;
    return parsed;
}

std::optional<HttpReply> HttpsGet(const QString& host, const QString& path)
{
    const std::optional<QUrl> address = HostAddress(host);
    if (!address)
        return std::nullopt;
    QSslSocket socket;
    socket.setSslConfiguration(mail::TlsConfiguration());
    const QByteArray request = "GET " + path.toLatin1() +
                               " HTTP/1.0\r\nHost: " + address->authority(QUrl::FullyEncoded).toLatin1() +
                               "\r\nUser-Agent: tavo\r\nAccept: */*\r\nConnection: close\r\n\r\n";
    const std::optional<QByteArray> reply = Exchange(socket, *address, request);
    socket.abort();
    return reply ? ParseHttpReply(*reply) : std::nullopt;
}

} // namespace calvetta::gui
