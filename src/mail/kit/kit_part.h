// One part of a parsed message, or the message itself, as the returned-mail checks read it: header
// fields, the content type, the sub-parts of a multipart, and contents decoded to text.
//
// A part is a small value that shares the parsed tree; it stays valid after its KitEmail is edited or
// gone. An attached message (message/rfc822) is a leaf here: its content is its full text, and
// AttachedMessage() parses it on its own.
#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

namespace calvetta::mail {

class KitEmail;

class KitPart
{
public:
    KitPart(); // the null part: every reading is empty
    ~KitPart();
    KitPart(const KitPart&);
    KitPart& operator=(const KitPart&);

    bool IsNull() const { return !m_node; }

    // Header fields of this part (of the message itself: all of its fields). Names compare without
    // regard to case; values come decoded to UTF-8, empty when absent.
    QString Header(const QString& name) const;
    bool HasHeaderValue(const QString& name, const QString& value) const; // ignoring case
    // "type/subtype" in lower case ("text/plain" when the part names none); empty for the null part.
    QString ContentType() const;
    bool IsAttachment() const; // Content-Disposition: attachment

    int SubPartCount() const;         // the direct parts of a multipart, else 0
    KitPart SubPart(int index) const; // the null part outside

    // A text part's content decoded to text; for an attached message its full text, headers
    // included; empty for a multipart.
    QString BodyText() const;
    // The content with its transfer encoding undone, as bytes (an attached message: its full text).
    QByteArray ContentBytes() const;

    // The first part, depth-first and this one included, whose content type is `type` (ignoring case).
    KitPart FindFirst(const QString& type) const;
    // For a multipart/report the first part's body; for text/plain its own body; else the first
    // text/plain part's body.
    QString PlainTextBody() const;
    // The first leaf reached by taking each multipart's first part (its second when the first is an
    // attachment and the second is not); empty when that leaf is application, image, video or audio.
    QString MainBody() const;

    // The first message/delivery-status part, else message/disposition-notification, else
    // message/feedback-report: its whole content, and the first field of a name in it (its field groups
    // read as one header block, at most 200 of them).
    KitPart DeliveryStatusPart() const;
    QString DeliveryStatusText() const;
    QString DeliveryStatusField(const QString& name) const;

    // The message of a message/rfc822 part, parsed (and bounded) on its own; nullptr for any other part.
    std::unique_ptr<KitEmail> AttachedMessage() const;

private:
    friend class KitEmail;
    struct Node;
    explicit KitPart(std::shared_ptr<const Node> node);
    // The part of a GMime object (a GMimeObject*, kept opaque so that callers never see GMime).
    static KitPart OfObject(void* gmimeObject);

    std::shared_ptr<const Node> m_node;
};

} // namespace calvetta::mail
