// A POP3 client on one MailSocket: greeting, STLS, USER and PASS, and the commands of a mailbox session.
// Each command returns whether the server said "+OK". A refusal is logged as "PopCmdResp: <reply>"; a
// broken connection is logged by the socket, which is then closed. The password never reaches the log.
#pragma once

#include "mail/kit/kit_log.h"
#include "mail/kit/kit_mailer.h"
#include "mail/kit/mail_socket.h"

#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

namespace calvetta::mail {

// The longest multi-line answer (a whole message) that is read; a longer one ends the connection.
inline constexpr qsizetype kMaxPop3AnswerBytes = qsizetype(64) << 20;

class Pop3Client
{
public:
    explicit Pop3Client(KitLog& log);
    ~Pop3Client();
    Pop3Client(const Pop3Client&) = delete;
    Pop3Client& operator=(const Pop3Client&) = delete;

    // Connects, reads the greeting, secures a Transport::StartTls connection with STLS (never going on
    // in plain text) and logs in. A refused login is logged with marker::AuthFailed.
    bool Open(const ConnectionSettings& settings, const QString& user, const QString& password);
    bool IsOpen() const { return m_socket.IsOpen(); }
    bool IsEncrypted() const { return m_socket.IsEncrypted(); }

    struct MailboxSize
    {
        int messages = 0;
        qint64 bytes = 0;
    };
    std::optional<MailboxSize> Stat();

    struct Listing
    {
        int number = 0; // the message number, valid for this session
        QString uidl;   // the server's unique id, valid across sessions
    };
    // Every message of the mailbox, in the server's order (oldest first).
    std::optional<std::vector<Listing>> Uidl();
    // The message number of a unique id, from the session's listing (taken now when there is none yet).
    std::optional<int> NumberOf(const QString& uidl);

    // The header and the first `lines` lines of the body, with CR LF line ends.
    std::optional<QByteArray> Top(int number, int lines);
    // The whole message, with CR LF line ends.
    std::optional<QByteArray> Retr(int number);
    // Marks a message for deletion when the session ends with QUIT.
    bool Dele(int number);
    // Unmarks every message marked in this session.
    bool Rset();
    // Ends the session, which commits the deletions, and closes the connection.
    bool Quit();
    // Closes without QUIT: the server keeps every message.
    void Close();

    // The server's last status line as it stood, and what kind of failure the last one was.
    const QString& LastReply() const { return m_lastReply; }
    Failure LastFailure() const { return m_lastFailure; }

private:
    bool Command(const QByteArray& command, const QString& shown);
    bool Command(const QByteArray& command) { return Command(command, QString::fromUtf8(command)); }
    bool ReadStatus();
    std::optional<QByteArray> ReadAnswer();
    bool Login(const QString& user, const QString& password);
    bool ConnectionLost();

    KitLog& m_log;
    MailSocket m_socket;
    std::optional<std::vector<Listing>> m_listing;
    QString m_lastReply;
    Failure m_lastFailure = Failure::None;
};

} // namespace calvetta::mail
