// The transcript of a kit object's last operation. Callers turn it into one-line error texts by looking
// for fixed marker phrases, so every failure is logged with one of the phrases below.
#pragma once

#include <QString>
#include <QStringList>

namespace calvetta::mail {

// The marker phrases; the error texts of the mail session look for them as they stand.
namespace marker {
inline constexpr char HostNotFound[] = "WSAHOST_NOT_FOUND";
inline constexpr char NothingListening[] = "Nothing is listening at the remote host:port";
inline constexpr char Timeout[] = "Socket operation timeout.";
inline constexpr char ConnectFailed[] = "Connect function failed.";
inline constexpr char SmtpReply[] = "SmtpCmdResp: ";
inline constexpr char PopReply[] = "PopCmdResp: ";
inline constexpr char ServerResponse[] = "serverResponse: ";
inline constexpr char LoginResponse[] = "loginResponse: ";
inline constexpr char HostName[] = "hostname: ";
inline constexpr char SmtpAuthFailed[] = "SMTP authentication failed";
inline constexpr char AuthFailed[] = "Authentication failed";
} // namespace marker

class KitLog
{
public:
    void Add(const QString& line) { m_lines << line; }
    // A server's reply, as one line after its marker, ended by the " --" that the error texts cut at.
    void AddReply(const char* replyMarker, const QString& reply);
    void Clear() { m_lines.clear(); }
    bool empty() const { return m_lines.isEmpty(); }
    // The lines joined by CR LF; empty when nothing failed since the last Clear.
    QString Text() const { return m_lines.join(QLatin1String("\r\n")); }

private:
    QStringList m_lines;
};

} // namespace calvetta::mail
