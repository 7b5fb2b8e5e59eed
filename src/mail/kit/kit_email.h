// One e-mail as the kit holds it: the message's source bytes and, parsed from them on GMime, its
// headers and parts. What comes from a server keeps its source byte for byte, so a saved or forwarded
// message leaves with the transfer encodings it arrived with.
//
// Parsing is bounded before GMime sees a message: address headers, nesting depth and the number of
// parts are limited, so that hostile mail is refused instead of exhausting the stack or the memory.
#pragma once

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
    KitEmail(KitEmail&&) noexcept;
    KitEmail& operator=(KitEmail&&) noexcept;

    // The message of a MIME source (CR LF or LF line ends). False, with an empty message, when the
    // source is refused as hostile or cannot be parsed.
    bool SetFromMimeText(const QByteArray& source);
    bool LoadEml(const QString& path);
    // Writes the source, atomically.
    bool SaveEml(const QString& path) const;
    // The source as it now stands, with the edits made through this object.
    QByteArray GetMime() const;
    // True when the object holds no parsed message.
    bool IsEmpty() const;

    // Where the message came from: the POP3 unique id (also given as the X-UIDL field), the IMAP UID and
    // flags. Set by the mailbox clients.
    QString Uidl() const { return m_uidl; }
    void SetUidl(const QString& uidl);
    quint32 GetImapUid() const { return m_imapUid; }
    void SetImapUid(quint32 uid) { m_imapUid = uid; }
    const QStringList& ImapFlags() const { return m_flags; }
    void SetImapFlags(QStringList flags) { m_flags = std::move(flags); }

    // Header fields. Names compare without regard to case.
    QString Header(const QString& name) const; // the first field's decoded value, empty when absent
    QString Subject() const;
    QString From() const;
    QString GetTo(int index) const; // the address of the index-th To recipient, empty past the end
    // Replaces the first field of that name where it stands, or adds the field at the end.
    void AddHeaderField(const QString& name, const QString& value);

    // The main body text, decoded (may be HTML).
    QString Body() const;

private:
    struct Parsed;
    std::unique_ptr<Parsed> m_parsed;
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
