// The mail servers that the tests start for themselves, each on loopback and private to the test program:
// a Dovecot with POP3, IMAP and submission over plain, TLS and StartTLS ports and a certificate of a test
// authority; Postfix's smtp-sink, which takes every message; and a scripted server that follows a
// transcript, for making a client's peer misbehave.
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace calvetta::testing {

struct TestAccount
{
    QString user; // the login name, also the local part of the address
    QString password;
    QString address; // user@localhost
};

// The certificate of the servers names "localhost" only, so a client that connects to 127.0.0.1 by
// address sees a wrong host name.
inline constexpr char kMailHost[] = "localhost";

class DovecotServer
{
public:
    // Started on first use, stopped when the test program ends. A server that cannot start throws with
    // Dovecot's own words, which fails the test that asked for it.
    static DovecotServer& Shared();
    // A second server that offers no STARTTLS, for the test that a client refuses to go on in plain text.
    // Its TLS ports are 0: it has no TLS at all.
    static DovecotServer& WithoutStartTls();

    quint16 pop3Port() const;        // plain, STLS offered (except WithoutStartTls)
    quint16 pop3sPort() const;       // TLS from the first byte
    quint16 imapPort() const;        // plain, STARTTLS offered (except WithoutStartTls)
    quint16 imapsPort() const;       // TLS
    quint16 submissionPort() const;  // SMTP, STARTTLS offered, AUTH PLAIN and LOGIN after it (and plain AUTH)
    quint16 submissionsPort() const; // SMTP over TLS

    // The file of the test authority; the tests set $SSL_CERT_FILE to it before they connect.
    QString authorityFile() const;
    // Sets $SSL_CERT_FILE to that file, which the kit reads at each connection, and returns the server.
    DovecotServer& Trusted();

    // A new account with an empty INBOX and a random password. Dovecot takes any password in plain text
    // (the client's own care for it is what the tests show).
    TestAccount NewAccount();
    // Puts a message into the account's INBOX, as a delivery would; it comes after those already there.
    void Deliver(const TestAccount& account, const QByteArray& message);
    // The messages in the account's INBOX (or in another folder, such as "Inbox.Calvetta"), in order, as
    // they were stored: an appended message keeps the CR LF it came with. The folders are children of
    // INBOX with "." between the names, so "Inbox.Calvetta" and "INBOX.Calvetta" are the same folder.
    std::vector<QByteArray> Messages(const TestAccount& account,
                                     const QString& folder = QStringLiteral("INBOX"));
    // The messages that submission relayed onwards, with the envelope recipient of each (a message sent to
    // two recipients is listed twice). Lines end in LF, as smtp-sink writes them; Dovecot's Received header
    // leads the message.
    struct Relayed
    {
        QString sender, recipient;
        QByteArray message;
    };
    std::vector<Relayed> RelayedMessages();
    // The server's log since the start, for checking that a password never crossed the wire in the clear.
    // Each login says its mechanism and whether TLS was on: "method=PLAIN, ..., TLS," (or "secured," for
    // a plain loopback connection).
    QByteArray Log() const;
    // What the clients sent before they logged in, as it crossed the wire (encrypted where TLS was on),
    // one connection after another.
    QByteArray Wire() const;
    // True when the account's password crossed the wire readable: as it stands or inside base64 (AUTH
    // PLAIN and LOGIN).
    bool SawPasswordInClear(const TestAccount& account) const;

    class Impl;
    explicit DovecotServer(std::unique_ptr<Impl> impl);
    ~DovecotServer();

private:
    std::unique_ptr<Impl> m_impl;
};

// A message as smtp-sink took it: its envelope and its text, lines ending in LF, dots unstuffed.
struct SinkMessage
{
    QString sender;
    QStringList recipients;
    QByteArray message; // without the Received header that smtp-sink adds
};
SinkMessage ParseSinkDump(const QByteArray& dump);

// Postfix's smtp-sink on a free port, taking every message; messages are written to a folder as they come.
// It offers PIPELINING, 8BITMIME and AUTH PLAIN LOGIN (and takes any password), and ends its EHLO reply
// with a bare "250 ".
class SmtpSink
{
public:
    // A sink that waits that many seconds before it answers DATA: a slow server, so that a mailing of a
    // few recipients is still being sent when a test acts on it.
    explicit SmtpSink(int dataDelaySeconds = 0);
    ~SmtpSink();
    quint16 port() const;
    // The messages received so far, each with its envelope (as smtp-sink dumps them).
    std::vector<QByteArray> Messages() const;
    // The same, with the envelope taken apart.
    std::vector<SinkMessage> ParsedMessages() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// A server that follows a script on a free loopback port, one connection at a time, on its own thread.
// Each step either expects a line from the client (a regular expression), sends lines, sends raw bytes,
// stays silent for a while, or cuts the connection. When the script ends, the server closes the connection.
class ScriptedServer
{
public:
    struct Step
    {
        enum class Kind
        {
            Expect,        // wait (up to kExpectLimit) for one line from the client that matches `text` whole
            Send,          // send `text` followed by CR LF
            SendRaw,       // send `text` as it stands
            Silence,       // say nothing for `wait`, or until the client hangs up
            Cut,           // close the connection
            Endless,       // send `text` again and again, never a line end, until the client hangs up
            ExpectMessage, // take the lines of an SMTP message up to the lone "." that ends it
            HalfClose,     // end the sending side, then read (up to kExpectLimit) until the client hangs up
        };
        Kind kind;
        QByteArray text;
        std::chrono::milliseconds wait{0};
    };
    // The pattern is a regular expression for the whole line, without its CR LF: "MAIL FROM:<.*>".
    static Step Expect(const char* pattern);
    static Step Send(const char* line);
    static Step SendRaw(QByteArray bytes);
    static Step Silence(std::chrono::milliseconds wait);
    static Step Cut();
    static Step Endless(QByteArray unit = "x");
    static Step ExpectMessage();
    static Step HalfClose();

    static constexpr std::chrono::seconds kExpectLimit{30};

    // Serves `connections` connections, each with the script (the same script again for each).
    explicit ScriptedServer(std::vector<Step> script, int connections = 1);
    ~ScriptedServer();
    quint16 port() const;
    // Everything the client sent, all connections, in order.
    QByteArray Received() const;
    // Empty when every connection followed the script; else what went wrong, and where.
    QString Mismatch() const;
    // Both wait until every connection has ended (at most kFinishLimit), so call them once the client has
    // hung up; a connection that is still open then counts as a mismatch.
    static constexpr std::chrono::seconds kFinishLimit{10};

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace calvetta::testing
