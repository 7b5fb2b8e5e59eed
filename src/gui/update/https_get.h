// The one kind of request that the main program makes on the internet: a GET over verified HTTPS to the
// update host of the installation, bounded in time and size, so that the user interface, which waits for
// it, is never held for long and a misbehaving host cannot fill the memory.
#pragma once

#include <chrono>
#include <optional>

#include <QByteArray>
#include <QString>

namespace calvetta::gui {

// The whole request, from the name look-up to the last byte of the reply.
inline constexpr std::chrono::milliseconds kRequestTime{5000};
// The update information is a few lines; a larger body is not it.
inline constexpr qsizetype kReplyBodyLimit = 64 * 1024;

struct HttpReply
{
    int status = 0; // 200 for the file; an error page comes with its own
    QByteArray body;

    bool succeeded() const { return status >= 200 && status < 300; }
};

// A whole reply as it came off the connection, to an HTTP/1.0 request: the body runs to the end unless a
// Content-Length cuts it. nullopt for what is not HTTP, a body shorter than its length, a transfer
// encoding (which HTTP/1.0 does not know) or a body beyond the bound.
std::optional<HttpReply> ParseHttpReply(const QByteArray& reply);

// GET `path` from `host` ("name" or "name:port", 443 by default), through the proxy that the system's
// settings name for that address (directly when they name none). The peer's chain and host name are
// checked against the system's store plus $SSL_CERT_FILE. The reply ends when the peer closes, or once
// the body has the length that its Content-Length gives. nullopt when the host is not a host, cannot be
// reached or verified, does not answer in HTTP within kRequestTime, cuts its reply short, or sends more
// than the bound.
std::optional<HttpReply> HttpsGet(const QString& host, const QString& path);

} // namespace calvetta::gui
