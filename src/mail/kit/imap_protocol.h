// The IMAP wire format as KitImap speaks it: commands built with quoted strings and literals, and server
// responses read whole (a line, and after each line that announces a literal "{n}" the n bytes and the
// line that goes on) and parsed into values. Reading is bounded in size; parsing in nesting depth.
#pragma once

#include "mail/kit/kit_log.h"
#include "mail/kit/mail_socket.h"

#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

namespace calvetta::mail::imap {

// The largest literal accepted, and the most bytes one response may hold in all.
inline constexpr qsizetype kMaxLiteralBytes = qsizetype(64) << 20;
inline constexpr qsizetype kMaxResponseBytes = kMaxLiteralBytes + kMaxLineBytes;

// One response as the server sent it.
struct Response
{
    std::vector<QByteArray> lines;    // without CR LF; every line but the last ends with "{n}"
    std::vector<QByteArray> literals; // literals[i] came after lines[i]

    QByteArray Tag() const;    // "*" for untagged data, "+" for a go-ahead, else the command's tag
    QByteArray Status() const; // the upper-cased word after the tag: "OK", "NO", "BAD", "BYE", ...
    // The first line without its tag, as the log shows a status response.
    QString StatusText() const;
    // The response as it came, literals included, lines joined by CR LF.
    QByteArray Raw() const;
};

// Reads one whole response; nullopt when the connection fails or a literal is too big, which is logged
// and closes the socket.
std::optional<Response> ReadResponse(MailSocket& socket, KitLog& log);

// A value in a response.
struct Value
{
    enum class Kind
    {
        Atom,
        String, // quoted or literal
        Nil,
        List,
    };
    Kind kind = Kind::Atom;
    QByteArray text;
    std::vector<Value> items;
};

// "* n KIND ...": the number and the upper-cased kind, as in "* 3 EXISTS" or "* 3 FETCH (...)".
struct NumberedData
{
    quint32 number = 0;
    QByteArray kind;
};
std::optional<NumberedData> ParseNumberedData(const Response& response);

// "* n FETCH (NAME value ...)": the attributes by upper-cased name, in the order sent.
struct FetchData
{
    quint32 sequence = 0;
    std::vector<std::pair<QByteArray, Value>> attributes;
};
// nullopt unless the response is an untagged FETCH whose attribute list parses.
std::optional<FetchData> ParseFetch(const Response& response);

// One command as it goes to the wire. A value that a quoted string cannot carry goes as a literal: the
// command is then sent in pieces, and each piece after the first waits for the server's go-ahead.
class Command
{
public:
    explicit Command(const QByteArray& verb);
    // Appends an atom or number as it stands.
    Command& Atom(const QByteArray& atom);
    // Appends a string, quoted or as a literal. A secret one is shown in the transcript as asterisks.
    // The value must pass IsSafeCommandValue.
    Command& String(const QByteArray& value, bool secret = false);
    // Appends a folder name, in the modified UTF-7 of IMAP.
    Command& Mailbox(const QString& name);

    const std::vector<QByteArray>& Pieces() const { return m_pieces; }
    // The command as the transcript shows it.
    const QByteArray& Shown() const { return m_shown; }

private:
    std::vector<QByteArray> m_pieces;
    QByteArray m_shown;
};

// A folder name in IMAP's modified UTF-7 (RFC 3501, 5.1.3).
QByteArray EncodeMailboxName(const QString& name);

} // namespace calvetta::mail::imap
