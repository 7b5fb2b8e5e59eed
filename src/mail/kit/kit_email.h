// One e-mail as the kit holds it: the message's source bytes and, parsed from them on GMime, its
// headers and parts (KitPart). What comes from a server keeps its source byte for byte, so a saved or
// forwarded message leaves with the transfer encodings it arrived with.
//
// Parsing is bounded before GMime sees a message: address headers, nesting depth and the number of
// parts are limited, so that hostile mail is refused instead of exhausting the stack or the memory.
#pragma once

#include "mail/kit/kit_part.h"
#include "mail/kit/mail_header.h"

#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace calvetta::mail {

class KitEmail
{
public:
    KitEmail();
    ~KitEmail();
    KitEmail(const KitEmail&); // a copy parses on its own, so that copies may live on other threads
    KitEmail& operator=(const KitEmail&);
    KitEmail(KitEmail&&) noexcept;
    KitEmail& operator=(KitEmail&&) noexcept;

    // The message of a MIME source (CR LF or LF line ends). False, with an empty message, when the
    // source is refused as hostile (see mime_bounds.h) or GMime finds no message in it (the source
    // must start with a header field).
    bool SetFromMimeText(const QByteArray& source);
    // A message received as it stands: parsed as SetFromMimeText parses it, or, when the bounds refuse it
    // or GMime finds no structure in it, its header fields and bytes alone. Such a message keeps its
    // header, its subject and sender, saves and forwards byte for byte, and has no parts and an empty
    // body, so that it is handled as ordinary mail. False only when the source holds no header field.
    bool SetFromReceivedText(const QByteArray& source);
    // A message that the program composed itself, such as the header of a job message that is only
    // stamped before it leaves: read as SetFromMimeText reads it, but GMime parses it only when its
    // parts are first asked for, since its fields alone are read and changed.
    bool SetFromComposedText(const QByteArray& source);
    bool LoadEml(const QString& path);
    // Writes the source with the edits made, atomically; false for an empty message.
    bool SaveEml(const QString& path) const;
    // The source as it now stands, with the edits made through this object: every field and byte
    // that was not edited stands as received.
    QByteArray GetMime() const;
    // True when the object holds no parsed message.
    bool IsEmpty() const;

    // Where the message came from: the POP3 unique id (also given as the X-UIDL field, set or replaced;
    // a source set later gets it too), the IMAP UID and flags. Set by the mailbox clients.
    QString Uidl() const { return m_uidl; }
    void SetUidl(const QString& uidl);
    quint32 GetImapUid() const { return m_imapUid; }
    void SetImapUid(quint32 uid) { m_imapUid = uid; }
    const QStringList& ImapFlags() const { return m_flags; }
    void SetImapFlags(QStringList flags) { m_flags = std::move(flags); }

    // Header fields of the message. Names compare without regard to case; values come unfolded and
    // decoded to UTF-8 (encoded words and 8-bit bytes alike).
    QString Header(const QString& name) const; // the first field's value, empty when absent
    bool HasHeaderValue(const QString& name, const QString& value) const; // any field, ignoring case
    QStringList HeaderFieldNames() const;                                 // in order, repeats included
    QString Subject() const;
    QString From() const;           // the whole From value, decoded
    QString FromName() const;       // the sender's display name, decoded
    QString FromAddress() const;    // the sender's address
    QString DateText() const;       // the Date field as it stands
    QString GetTo(int index) const; // the address of the index-th To recipient, empty past the end

    // Edits of the header. No value can add a header line: CR, LF and NUL become blanks. Text that is
    // not ASCII goes into encoded words; long fields are folded. The body and every field not named
    // stay byte for byte as they were.
    //
    // Replaces the first field of that name where it stands (dropping any later ones), or adds the
    // field at the end of the header. A name that is no field name is ignored.
    void AddHeaderField(const QString& name, const QString& value);
    void RemoveHeaderField(const QString& name); // every field of that name
    // Drops every field whose upper-cased name holds neither "MIME-" nor "CONTENT-", as a message does
    // that is passed on with a new header.
    void RemoveNonMimeFields();
    void AddTo(const QString& name, const QString& address); // one more To recipient
    void SetFromName(const QString& name);                   // may already be in encoded words: kept as given
    void SetFromAddress(const QString& address);             // keeps the display name as it stands
    void SetReplyTo(const QString& rawValue);
    void SetSubject(const QString& subject);
    void SetDate(const QString& dateText);

    // The message's structure, for the returned-mail checks: the message itself as a part.
    KitPart Root() const;
    // The main body text, decoded (may be HTML); see KitPart::MainBody.
    QString Body() const;
    // The first attached message (message/rfc822, depth-first), parsed; nullptr when there is none.
    std::unique_ptr<KitEmail> FirstAttachedMessage() const;

private:
    struct Parsed;
    // `parseNow`: the tree is made at once, and a source in which GMime finds no message is refused.
    bool Load(const QByteArray& source, bool parseNow);
    const Parsed* Tree() const;
    void Edited();
    void SetField(const QString& name, const QByteArray& encodedValue);

    std::optional<KitHeaderBlock> m_header;   // none while the object holds no message
    QByteArray m_rest;                        // the empty line after the header, and the body
    mutable std::unique_ptr<Parsed> m_parsed; // parsed again on the first reading after an edit
    QString m_uidl;
    quint32 m_imapUid = 0;
    QStringList m_flags;
};

// The messages that one fetch brought, each handed out as a new object.
class KitEmailBundle
{
public:
    void Append(KitEmail email) { m_emails.push_back(std::move(email)); }
    int MessageCount() const { return static_cast<int>(m_emails.size()); }
    // A new copy of the index-th message (0-based), or nullptr outside.
    std::unique_ptr<KitEmail> GetEmail(int index) const;

private:
    std::vector<KitEmail> m_emails;
};

// The ids of a mailbox session's messages to delete at its end.
using KitStringArray = QStringList;

} // namespace calvetta::mail
