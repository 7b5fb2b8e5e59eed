// The one-line error texts, from transcripts as the kit writes them (marker phrases of kit_log.h).
#include "mail/compose/mail_error_text.h"
#include "mail/kit/kit_log.h"

#include <gtest/gtest.h>

namespace calvetta::mail {
namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// A transcript: plain lines, and "<" lines for replies, which the kit logs after their marker and ends
// with its separator.
QString Transcript(const char* replyMarker, std::initializer_list<const char*> lines)
{
    KitLog log;
    for (const char* line : lines) {
        if (line[0] == '<')
            log.AddReply(replyMarker, U(line + 1));
        else
            log.Add(U(line));
    }
    return log.Text();
}

struct Case
{
    const char* name;
    QString transcript;
    const char* text;
};

TEST(MailErrorText, SmtpTranscriptsBecomeOneLine)
{
    const char* reply = marker::SmtpReply;
    const Case cases[] = {
        {"nothing failed", QString(), ""},
        {"unknown host",
         Transcript(reply, {"TavoKitLog:", "Connecting to nowhere.invalid:25", "WSAHOST_NOT_FOUND"}),
         "WSAHOST_NOT_FOUND: Hostname not found."},
        {"closed port",
         Transcript(reply, {"Connecting to 127.0.0.1:2", "Nothing is listening at the remote host:port"}),
         "Invalid hostname or port."},
        {"time-out", Transcript(reply, {"<220 ready", "Socket operation timeout."}),
         "Socket operation timeout."},
        // The fixed texts come first: an unknown host wins over a refused login.
        {"host and login", Transcript(reply, {"SMTP authentication failed", "WSAHOST_NOT_FOUND"}),
         "WSAHOST_NOT_FOUND: Hostname not found."},
        {"refused login",
         Transcript(reply, {"<220 mx ready", "<535 5.7.8  Authentication   credentials invalid",
                            "SMTP authentication failed"}),
         "SMTP authentication failed. Error: 535 5.7.8 Authentication credentials invalid"},
        {"refused login without a reply",
         Transcript(reply, {"TavoKit says:", "[AUTHENTICATIONFAILED] bad password"}),
         "SMTP authentication failed. Error: says:; [AUTHENTICATIONFAILED] bad password"},
        {"the last of several replies",
         Transcript(reply, {"<220 mx ready", "<250 OK",
                            "<550 5.1.1 <x@example.org>: Recipient address rejected", "RCPT TO failed"}),
         "550 5.1.1 <x@example.org>: Recipient address rejected"},
        {"lone line ends", U("first\rsecond\nSmtpCmdResp: 452 4.3.1 Insufficient system storage"),
         "452 4.3.1 Insufficient system storage"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SmtpErrorText(c.transcript), U(c.text)) << c.name;
}

TEST(MailErrorText, MailboxTranscriptsBecomeOneLine)
{
    const char* reply = marker::PopReply;
    const Case cases[] = {
        {"nothing failed", QString(), ""},
        {"unknown host",
         Transcript(reply, {"TavoKitLog: Connect function failed.", "hostname: nowhere.invalid",
                            "WSAHOST_NOT_FOUND"}),
         "WSAHOST_NOT_FOUND: Hostname not found."},
        {"closed port",
         Transcript(reply, {"Connect function failed.", "Nothing is listening at the remote host:port"}),
         "Invalid hostname or port."},
        {"time-out", Transcript(reply, {"<+OK ready", "Socket operation timeout."}),
         "Socket operation timeout."},
        {"refused login", Transcript(reply, {"<+OK Dovecot ready.", "<-ERR [AUTH] Authentication failed."}),
         "Authentication failed."},
        {"a failure logged after the reply",
         Transcript(marker::ServerResponse, {"<-ERR no", "hostname: nowhere.invalid", "WSAHOST_NOT_FOUND"}),
         "WSAHOST_NOT_FOUND: Hostname not found."},
        {"refused login, IMAP style", Transcript(reply, {"serverResponse: a NO [AUTHENTICATIONFAILED] x"}),
         "Authentication failed."},
        // The last reply is the refusal; pairs of blanks vanish altogether in the mailbox text.
        {"another refusal",
         Transcript(reply, {"<+OK ready", "Login refused:", "<-ERR [SYS/TEMP] Mailbox  is locked"}),
         "-ERR [SYS/TEMP] Mailboxis locked"},
        {"a reply after the server's response",
         Transcript(marker::ServerResponse,
                    {"Connecting", "<-ERR [IN-USE] Mailbox locked by  another session", "Login failed"}),
         "-ERR [IN-USE] Mailbox locked byanother session"},
        {"the kit maker's address",
         U("serverResponse: Refused, see https://calvetta.org/mailkit/errors For more information ask"),
         "Refused, see https://calvetta.org/support"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MailboxErrorText(c.transcript), U(c.text)) << c.name;
}

TEST(MailErrorText, ImapTranscriptsBecomeOneLine)
{
    const char* reply = marker::ServerResponse;
    const Case cases[] = {
        {"nothing failed", QString(), ""},
        {"unknown host", Transcript(reply, {"Connect function failed.", "WSAHOST_NOT_FOUND"}),
         "WSAHOST_NOT_FOUND: Hostname not found."},
        {"refused login",
         Transcript(reply, {"loginResponse: a1 NO [AUTHENTICATIONFAILED] Authentication failed."}),
         "Authentication failed."},
        {"another refusal",
         Transcript(reply,
                    {"loginResponse: a1 OK", "<a2 NO [OVERQUOTA]  Quota  exceeded", "TavoKit SELECT failed"}),
         "a2 NO [OVERQUOTA] Quota exceeded"},
        {"no reply", Transcript(reply, {"TavoKitLog: SELECT  Inbox", "TavoKit mailbox is gone"}),
         "SELECT Inbox;  mailbox is gone"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImapErrorText(c.transcript), U(c.text)) << c.name;
}

} // namespace
} // namespace calvetta::mail
