#include "gui/update/https_get.h"

#include "mail/kit/tls_configuration.h"

#include <QEventLoop>
#include <QNetworkProxyFactory>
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

// The proxy that the system names for this address, or a direct connection when it names none. The
// peer is verified through a proxy all the same: the tunnel carries the encrypted bytes only.
QNetworkProxy SystemProxyFor(const QUrl& address)
{
    const QList<QNetworkProxy> proxies =
        QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(address));
    return proxies.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : proxies.front();
}

// How many bytes the whole reply has once its headers are in and name a Content-Length; nullopt while
// the headers are incomplete or name none, for then only the peer's closing ends the body.
std::optional<qsizetype> CompleteSize(const QByteArray& reply)
{
    const qsizetype headerEnd = reply.indexOf(kHeaderEnd);
    if (headerEnd < 0)
        return std::nullopt;
    for (const QByteArray& line : reply.left(headerEnd).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed().toLower() != "content-length")
            continue;
        bool ok = false;
        const qlonglong length = line.mid(colon + 1).trimmed().toLongLong(&ok);
        if (!ok || length < 0 || length > kReplyBodyLimit)
            return std::nullopt; // the parser refuses it once the peer has closed or the time is up
        return headerEnd + kHeaderEnd.size() + length;
    }
    return std::nullopt;
}

// Sends the request once the peer is verified and reads until the reply is complete: as many body bytes
// as its Content-Length says, or else until the peer closes. A local event loop, for the peer's closing
// alert shows only to a socket that is read as its signals come: it waits for no user input, so nothing
// else can be started meanwhile. nullopt when the handshake fails, the time runs out or the bound is
// passed.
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
        // A host that keeps the connection open after a complete reply is not waited for.
        const std::optional<qsizetype> complete = CompleteSize(reply);
        if (encrypted && complete && reply.size() >= *complete) {
            ended = true;
            loop.quit();
        }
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
    socket.setProxy(SystemProxyFor(*address));
    socket.setSslConfiguration(mail::TlsConfiguration());
    const QByteArray request = "GET " + path.toLatin1() +
                               " HTTP/1.0\r\nHost: " + address->authority(QUrl::FullyEncoded).toLatin1() +
                               "\r\nUser-Agent: tavo\r\nAccept: */*\r\nConnection: close\r\n\r\n";
    const std::optional<QByteArray> reply = Exchange(socket, *address, request);
    socket.abort();
    return reply ? ParseHttpReply(*reply) : std::nullopt;
}

} // namespace calvetta::gui
