// The reductions of a transcript to one line. The three differ in their cleaning, which follows what
// each client writes, but share the fixed texts of the common failures.
#include "mail/compose/mail_error_text.h"

#include "mail/kit/kit_log.h"

#include <optional>

namespace calvetta::mail {

namespace {

QString U(const char* text)
{
    return QString::fromLatin1(text);
}

QString After(const QString& text, const QString& marker, bool last = false)
{
    const qsizetype at = last ? text.lastIndexOf(marker) : text.indexOf(marker);
    return at < 0 ? text : text.mid(at + marker.size());
}

QString Before(const QString& text, const QString& marker)
{
    const qsizetype at = text.indexOf(marker);
    return at < 0 ? text : text.left(at);
}

QString From(const QString& text, const QString& marker)
{
    const qsizetype at = text.indexOf(marker);
    return at < 0 ? text : text.mid(at);
}

// A server's reply up to the " --" that the transcript writes after it. Where the cleaning has taken
// "--;" away, the blank before it and the one after the joined line's ";" remain as a pair; the
// mailbox and IMAP texts have no other pairs of blanks by then.
QString ReplyOnly(const QString& text, bool pairEnds)
{
    QString reply = Before(text, U(" --"));
    return pairEnds ? Before(reply, U("  ")) : reply;
}

// The markers as the transcript writes them, without the blank that follows some of them.
QString Marker(const char* phrase)
{
    return U(phrase).trimmed();
}

void RemoveKitNames(QString& text, bool withBareName)
{
    text.remove(U("TavoKitLog:"));
    text.remove(U("TavoKitLog"));
    if (withBareName)
        text.remove(U("TavoKit"));
}

// The fixed texts of the failures that every client meets, tested in this order: a text that names
// both an unknown host and a refused login is about the host.
std::optional<QString> CommonFailure(const QString& text, bool withLogin)
{
    if (text.contains(U(marker::HostNotFound)))
        return U("WSAHOST_NOT_FOUND: Hostname not found.");
    if (text.contains(U(marker::NothingListening)))
        return U("Invalid hostname or port.");
    if (text.contains(U(marker::Timeout)))
        return U("Socket operation timeout.");
    if (withLogin && (text.contains(U(marker::AuthFailed)) || text.contains(U("[AUTHENTICATIONFAILED]"))))
        return U("Authentication failed.");
    return std::nullopt;
}

} // namespace

QString SmtpErrorText(const QString& transcript)
{
    QString t = transcript;
    t.replace(U("\r\n"), U("; "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    t.replace(U("  "), U(" "));
    t.replace(U("  "), U(" "));
    RemoveKitNames(t, true);

    if (const auto fixed = CommonFailure(t, false))
        return *fixed;
    const bool loginRefused =
        t.contains(U(marker::SmtpAuthFailed)) || t.contains(U("[AUTHENTICATIONFAILED]"));
    const QString prefix = loginRefused ? U("SMTP authentication failed. Error: ") : QString();
    if (t.contains(Marker(marker::SmtpReply)))
        t = ReplyOnly(After(t, Marker(marker::SmtpReply), true), false);
    return prefix + t.trimmed();
}

QString MailboxErrorText(const QString& transcript)
{
    const bool reply = transcript.contains(Marker(marker::ServerResponse));
    QString t = After(transcript, Marker(marker::ServerResponse));
    t = From(t, U(marker::ConnectFailed));
    RemoveKitNames(t, false);
    // Pairs of blanks go altogether here, unlike in the SMTP text.
    t.remove(U("  "));
    t.remove(U("  "));
    t.replace(U("\r\n"), U("; "));
    t.remove(U("--;"));
    if (t.contains(U(kKitMakerAddress)))
        t = Before(t, U(kKitMakerAddress)) + U(kSupportAddress);
    t = Before(t, U("For more information"));
    t = From(t, Marker(marker::HostName));

    if (const auto fixed = CommonFailure(t, true))
        return *fixed;
    // The fixed texts looked at the whole transcript; the text keeps only the server's reply.
    if (reply)
        t = ReplyOnly(t, true);
    // The last reply is the one that failed: the kit logs the greeting and every reply before it.
    if (t.contains(Marker(marker::PopReply)))
        t = ReplyOnly(After(t, Marker(marker::PopReply), true), true);
    t.remove(U("TavoKit"));
    return t.trimmed();
}

QString ImapErrorText(const QString& transcript)
{
    QString t = After(transcript, Marker(marker::LoginResponse));
    const bool reply = t.contains(Marker(marker::ServerResponse));
    t = After(t, Marker(marker::ServerResponse));
    t = From(t, U(marker::ConnectFailed));
    RemoveKitNames(t, false);
    t.replace(U("  "), U(" "));
    t.replace(U("  "), U(" "));
    t.replace(U("\r\n"), U("; "));
    t.remove(U("--;"));

    if (const auto fixed = CommonFailure(t, true))
        return *fixed;
    if (reply)
        t = ReplyOnly(t, true);
    t.remove(U("TavoKit"));
    return t.trimmed();
}

} // namespace calvetta::mail
