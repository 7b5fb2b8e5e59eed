// The system's own MIME builder: a message's header data and a tree of parts, written as one MIME file
// with CR LF line ends that the kit then loads and sends.
//
// The file keeps the layout that the rest of the system reads back: the service copies the MIME header
// lines and the encoded body of a mailing's file and fills its placeholders in place, so quoted-printable
// lines are never broken here. Making the message standard for the wire (line lengths, folded headers,
// split encoded words) is MakeStandardMail's job, when the message leaves.
//
// Texts are Unicode and are written as UTF-8. Every value that goes into a header line passes through
// OneLine, so no name, subject, address or file name can add a line of its own.
#pragma once

#include "mail/compose/base64_coder.h"

#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace calvetta::mail {

struct CSMTPAddress
{
    QString name;
    QString address;

    // "name <address>", or the bare address when there is no name.
    QString GetText() const;
};

class CSMTPBodyPart
{
public:
    CSMTPBodyPart();
    // Copies are deep, boundary and children included.
    CSMTPBodyPart(const CSMTPBodyPart& other);
    CSMTPBodyPart& operator=(const CSMTPBodyPart& other);
    virtual ~CSMTPBodyPart();

    // Makes the part carry the file: its path, its name and the content type of its extension. False,
    // with nothing changed, when the file does not exist.
    bool SetContentTypeFromFile(const QString& path);
    // A text part: the text with every line end made CR LF, of type "text/plain".
    void SetText(const QString& text);
    // The text written before a container's first child; the type stays.
    void SetPreamble(const QString& text) { m_text = text; }
    // Clears the content location, which an inline image does not need beside its id.
    void SetContentId(const QString& id);

    void SetName(const QString& name) { m_name = name; }
    void SetContentType(const QString& type) { m_contentType = type; }
    void SetCharset(const QString& charset) { m_charset = charset; }
    void SetContentBase(const QString& base) { m_contentBase = base; }
    void SetContentLocation(const QString& location) { m_contentLocation = location; }
    void SetQuotedPrintable(bool on) { m_quotedPrintable = on; }

    QString GetFilePath() const { return m_filePath; }
    QString GetFileName() const { return m_name; }
    QString GetText() const { return m_text; }
    QString GetCharset() const { return m_charset; }
    QString GetContentType() const { return m_contentType; }
    QString GetContentId() const { return m_contentId; }
    QString GetBoundary() const { return m_boundary; }
    bool GetQuotedPrintable() const { return m_quotedPrintable; }

    int GetChildCount() const { return int(m_children.size()); }
    // Throws std::invalid_argument outside the children: a caller's mistake, not a mail condition.
    CSMTPBodyPart& GetChild(int index);
    const CSMTPBodyPart& GetChild(int index) const;
    // The first child of exactly that type, or nullptr.
    CSMTPBodyPart* FindChild(const QString& contentType);
    // Appends a copy and returns its index.
    int AddChild(const CSMTPBodyPart& part);
    void RemoveChild(int index);
    const CSMTPBodyPart* Parent() const { return m_parent; }

    // The lines in front of the part inside its parent: the blank line, the parent's delimiter and the
    // part's fields, ending in the empty line before its body.
    QByteArray GetPartHeader() const;
    // The body: a file in Base64 lines of 72 characters, or the text, quoted-printable when the flag is
    // on. Empty when the file that the part carries cannot be read.
    std::optional<QByteArray> GetPartBody() const;
    // The closing delimiter of a container: CR LF, "--", the part's own boundary and "--".
    QByteArray GetPartFooter() const;

private:
    void CopyFrom(const CSMTPBodyPart& other);

    QString m_filePath;
    QString m_name;
    QString m_contentType = QStringLiteral("text/plain");
    QString m_charset = QStringLiteral("iso-8859-1");
    QString m_contentBase;
    QString m_contentId;
    QString m_contentLocation;
    QString m_text;
    std::vector<std::unique_ptr<CSMTPBodyPart>> m_children;
    const CSMTPBodyPart* m_parent = nullptr;
    QString m_boundary;
    bool m_quotedPrintable = true;
};

enum class RecipientList
{
    To = 0,
    Cc = 1,
    Third = 2, // stored and counted, never written, like Cc
};

class CSMTPMessage
{
public:
    CSMTPMessage();
    virtual ~CSMTPMessage();
    CSMTPMessage(const CSMTPMessage&) = delete;
    CSMTPMessage& operator=(const CSMTPMessage&) = delete;

    // The main part's charset: that of a single-part message and of the encoded header words.
    void SetCharset(const QString& charset) { m_main.SetCharset(charset); }
    QString GetCharset() const { return m_main.GetCharset(); }

    void SetSender(const CSMTPAddress& sender) { m_sender = sender; }
    void SetSubject(const QString& subject) { m_subject = subject; }
    void SetMailer(const QString& mailer) { m_mailer = mailer; }
    void SetReplyTo(const CSMTPAddress& replyTo) { m_replyTo = replyTo; }

    // The index of the new address in its list.
    int AddRecipient(const CSMTPAddress& address, RecipientList list = RecipientList::To);
    int GetRecipientCount(RecipientList list = RecipientList::To) const;

    // A header line written as it stands after the others (without its line end).
    void AddHeaderLine(const QString& line) { m_extraLines << line; }

    // Single part: the main part's text. Multipart: the first text/plain child's, made when missing.
    void SetBodyText(const QString& text);
    QString GetBodyText() const;
    // Switching drops the main part's children; switching on keeps its text as the first child.
    void SetMultipart(bool on);
    bool IsMultipart() const { return m_multipart; }
    // Makes the message multipart/mixed and appends a copy of the part.
    void AddBodyPart(const CSMTPBodyPart& part);
    CSMTPBodyPart& MainPart() { return m_main; }
    const CSMTPBodyPart& MainPart() const { return m_main; }

    // A header text: unchanged when it is ASCII, else one Q-encoded word in the message's charset over
    // the whole text. Line ends in the text become blanks.
    QString EncodeHeaderWords(const QString& text) const;
    // The same for a message text, which first goes through HtmlToUtf8Text.
    QString EncodeHeaderText(const QString& text) const;
    static QString HtmlToText(const QString& html);

    // The header block, each line ending in CR LF. Virtual so that a message kind can add to it.
    virtual QByteArray GetHeader() const;
    // The whole message, or nullopt when a file that a part carries cannot be read (ErrorText says which).
    std::optional<QByteArray> GetMessage();
    // Writes the whole message; the file appears under its name only when complete. False when a part's
    // file cannot be read or the file cannot be written; ErrorText says why.
    bool WriteMessage(const QString& path);
    const QString& ErrorText() const { return m_error; }

private:
    bool WritePart(const CSMTPBodyPart& part, bool top, QByteArray& out);

    CSMTPAddress m_sender;
    QString m_subject;
    QString m_mailer = QStringLiteral("TAVO");
    CSMTPAddress m_replyTo;
    CSMTPBodyPart m_main;
    std::vector<CSMTPAddress> m_recipients[3];
    QStringList m_extraLines;
    bool m_multipart = false;
    QString m_error;
};

// The content type of a file by its extension (any case); "application/octet-stream" when unknown.
QString ContentTypeForFile(const QString& path);

// A part boundary: "----=" and 36 digits and underscores, from a new random UUID.
QString NewBoundary();

// The zone of a Date field for an offset east of UTC in seconds: "+0530", "-0330", "+0000".
QString ZoneText(int offsetFromUtcSeconds);

// The Date field's value for a local time: "Tue, 05 Mar 2024 14:30:15 +0100", in English.
QString DateText(const QDateTime& localTime);

} // namespace calvetta::mail
