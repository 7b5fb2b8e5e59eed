// The kit's IMAP client, as a list's mailbox session uses it: connect (plain, TLS or StartTLS), log in,
// select the inbox, fetch header summaries by sequence, fetch whole messages by UID, copy, flag, expunge.
// Every fetch uses BODY.PEEK, so reading never marks a message as seen.
#pragma once

#include "mail/kit/kit_email.h"
#include "mail/kit/kit_log.h"
#include "mail/kit/mail_socket.h"

#include <chrono>
#include <memory>

#include <QString>

namespace calvetta::mail {

class KitImap
{
public:
    KitImap();
    // Logs out and closes when still connected.
    ~KitImap();
    KitImap(const KitImap&) = delete;
    KitImap& operator=(const KitImap&) = delete;

    void SetPort(int port) { m_port = port; } // 0: 143, or 993 with SSL
    void SetSsl(bool on) { m_ssl = on; }
    void SetStartTls(bool on) { m_startTls = on; }
    void SetConnectTimeout(std::chrono::seconds timeout) { m_connectTimeout = timeout; }
    void SetReadTimeout(std::chrono::seconds timeout) { m_readTimeout = timeout; }

    bool Connect(const QString& host);
    // Sends one command line (a tag is added) and returns the server's answer, empty on failure.
    QString SendRawCommand(const QString& command);
    bool Login(const QString& user, const QString& password);
    // True only when the folder was created now: false when it exists already or on an error.
    bool CreateMailbox(const QString& name);
    bool SelectMailbox(const QString& name);
    // The number of messages in the selected folder.
    int NumMessages() const { return m_messageCount; }
    // Header summaries of `count` messages from sequence number `first`: headers, UID and flags.
    std::unique_ptr<KitEmailBundle> FetchSequenceHeaders(int first, int count);
    // The whole message with this UID (byUid true) or sequence number.
    std::unique_ptr<KitEmail> FetchSingle(quint32 id, bool byUid);
    bool Copy(quint32 id, bool byUid, const QString& folder);
    // Flags such as "Deleted" or "Seen", without the backslash.
    bool GetMailFlag(const KitEmail& email, const QString& flag) const;
    bool SetMailFlag(const KitEmail& email, const QString& flag, bool on);
    bool ExpungeAndClose();
    void Disconnect();
    bool IsConnected() const;

    QString LastErrorText() const { return m_log.Text(); }
    void ClearLog() { m_log.Clear(); }

private:
    struct Session;
    KitLog m_log;
    int m_port = 0;
    bool m_ssl = false, m_startTls = false;
    std::chrono::seconds m_connectTimeout{30}, m_readTimeout{30};
    int m_messageCount = 0;
    std::unique_ptr<Session> m_session;
};

} // namespace calvetta::mail
