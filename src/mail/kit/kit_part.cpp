#include "mail/kit/kit_part.h"

#include "mail/kit/gmime_support.h"
#include "mail/kit/kit_email.h"
#include "mail/kit/mail_header.h"

#include <array>
#include <vector>

namespace calvetta::mail {
namespace {

constexpr int kMaxDeliveryStatusGroups = 200;
constexpr std::array<const char*, 3> kDeliveryStatusTypes = {
    "message/delivery-status", "message/disposition-notification", "message/feedback-report"};
// A leaf of these kinds has no body text to offer.
constexpr std::array<const char*, 4> kBinaryTypes = {"application/", "image/", "video/", "audio/"};
const QString kPlainText = QStringLiteral("text/plain");

// The part that holds a message's content; any other object is its own content.
GMimeObject* ContentOf(GMimeObject* object)
{
    return GMIME_IS_MESSAGE(object) ? g_mime_message_get_mime_part(GMIME_MESSAGE(object)) : object;
}

} // namespace

struct KitPart::Node
{
    explicit Node(GMimeObject* gmimeObject) : object(GMIME_OBJECT(g_object_ref(gmimeObject))) {}
    gmime::Ptr<GMimeObject> object;

    GMimeObject* Content() const { return ContentOf(object.get()); }

    // The header lists to read, in order: a message keeps its Content fields in its content part.
    std::vector<GMimeHeaderList*> HeaderLists() const
    {
        std::vector<GMimeHeaderList*> lists{g_mime_object_get_header_list(object.get())};
        if (GMimeObject* content = Content(); content && content != object.get())
            lists.push_back(g_mime_object_get_header_list(content));
        return lists;
    }

    template <class Visit> void ForEachField(const QString& name, Visit visit) const
    {
        const QByteArray key = name.toLatin1();
        for (GMimeHeaderList* list : HeaderLists()) {
            const int count = list ? g_mime_header_list_get_count(list) : 0;
            for (int i = 0; i < count; ++i) {
                GMimeHeader* header = g_mime_header_list_get_header_at(list, i);
                if (g_ascii_strcasecmp(g_mime_header_get_name(header), key.constData()) == 0 &&
                    !visit(gmime::DecodeHeaderValue(g_mime_header_get_raw_value(header))))
                    return;
            }
        }
    }
};

KitPart::KitPart() = default;
KitPart::~KitPart() = default;
KitPart::KitPart(const KitPart&) = default;
KitPart& KitPart::operator=(const KitPart&) = default;
KitPart::KitPart(std::shared_ptr<const Node> node) : m_node(std::move(node))
{}

KitPart KitPart::OfObject(void* gmimeObject)
{
    return gmimeObject ? KitPart(std::make_shared<const Node>(GMIME_OBJECT(gmimeObject))) : KitPart();
}

QString KitPart::Header(const QString& name) const
{
    QString value;
    if (m_node) {
        m_node->ForEachField(name, [&](QString decoded) {
            value = std::move(decoded);
            return false;
        });
    }
    return value;
}

bool KitPart::HasHeaderValue(const QString& name, const QString& value) const
{
    bool found = false;
    if (m_node) {
        m_node->ForEachField(name, [&](const QString& decoded) {
            found = decoded.compare(value, Qt::CaseInsensitive) == 0;
            return !found;
        });
    }
    return found;
}

QString KitPart::ContentType() const
{
    if (!m_node)
        return {};
    GMimeObject* content = m_node->Content();
    GMimeContentType* type = content ? g_mime_object_get_content_type(content) : nullptr;
    if (!type)
        return kPlainText;
    char* mimeType = g_mime_content_type_get_mime_type(type);
    const QString text = QString::fromUtf8(mimeType).toLower();
    g_free(mimeType);
    return text;
}

bool KitPart::IsAttachment() const
{
    if (!m_node)
        return false;
    GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(m_node->object.get());
    return disposition && g_mime_content_disposition_is_attachment(disposition);
}

int KitPart::SubPartCount() const
{
    GMimeObject* content = m_node ? m_node->Content() : nullptr;
    return content && GMIME_IS_MULTIPART(content) ? g_mime_multipart_get_count(GMIME_MULTIPART(content)) : 0;
}

KitPart KitPart::SubPart(int index) const
{
    if (index < 0 || index >= SubPartCount())
        return {};
    GMimeObject* part = g_mime_multipart_get_part(GMIME_MULTIPART(m_node->Content()), index);
    return part ? KitPart(std::make_shared<const Node>(part)) : KitPart();
}

QByteArray KitPart::ContentBytes() const
{
    GMimeObject* content = m_node ? m_node->Content() : nullptr;
    if (!content)
        return {};
    if (GMIME_IS_MESSAGE_PART(content)) {
        GMimeMessage* message = g_mime_message_part_get_message(GMIME_MESSAGE_PART(content));
        return message ? gmime::ObjectBytes(GMIME_OBJECT(message)) : QByteArray();
    }
    return GMIME_IS_PART(content) ? gmime::DecodedContent(GMIME_PART(content)) : QByteArray();
}

QString KitPart::BodyText() const
{
    GMimeObject* content = m_node ? m_node->Content() : nullptr;
    if (!content || GMIME_IS_MULTIPART(content))
        return {};
    const char* charset =
        GMIME_IS_PART(content) ? g_mime_object_get_content_type_parameter(content, "charset") : nullptr;
    return gmime::TextFromBytes(ContentBytes(), charset ? QByteArray(charset) : QByteArray());
}

KitPart KitPart::FindFirst(const QString& type) const
{
    // Depth-first with a stack of its own: nesting is bounded, but the walk need not rely on it.
    std::vector<KitPart> pending;
    if (m_node)
        pending.push_back(*this);
    while (!pending.empty()) {
        const KitPart part = pending.back();
        pending.pop_back();
        if (part.ContentType().compare(type, Qt::CaseInsensitive) == 0)
            return part;
        for (int i = part.SubPartCount() - 1; i >= 0; --i)
            pending.push_back(part.SubPart(i));
    }
    return {};
}

QString KitPart::PlainTextBody() const
{
    const QString type = ContentType();
    if (type == QLatin1String("multipart/report")) {
        const KitPart first = SubPart(0);
        return first.SubPartCount() > 0 ? first.FindFirst(kPlainText).BodyText() : first.BodyText();
    }
    if (type == kPlainText)
        return BodyText();
    return FindFirst(kPlainText).BodyText();
}

QString KitPart::MainBody() const
{
    KitPart part = *this;
    while (GMIME_IS_MULTIPART(part.m_node ? part.m_node->Content() : nullptr)) {
        const KitPart first = part.SubPart(0);
        const KitPart second = part.SubPart(1);
        part = first.IsAttachment() && !second.IsNull() && !second.IsAttachment() ? second : first;
    }
    const QString type = part.ContentType();
    for (const char* binary : kBinaryTypes) {
        if (type.startsWith(QLatin1String(binary)))
            return {};
    }
    return part.BodyText();
}

KitPart KitPart::DeliveryStatusPart() const
{
    for (const char* type : kDeliveryStatusTypes) {
        if (const KitPart part = FindFirst(QLatin1String(type)); !part.IsNull())
            return part;
    }
    return {};
}

QString KitPart::DeliveryStatusText() const
{
    return DeliveryStatusPart().BodyText();
}

QString KitPart::DeliveryStatusField(const QString& name) const
{
    const KitPart part = DeliveryStatusPart();
    if (part.IsNull())
        return {};
    return KitHeaderBlock::ParseGroups(part.ContentBytes(), kMaxDeliveryStatusGroups).Field(name);
}

std::unique_ptr<KitEmail> KitPart::AttachedMessage() const
{
    GMimeObject* content = m_node ? m_node->Content() : nullptr;
    if (!content || !GMIME_IS_MESSAGE_PART(content))
        return nullptr;
    auto email = std::make_unique<KitEmail>();
    if (!email->SetFromMimeText(ContentBytes()))
        return nullptr;
    return email;
}

} // namespace calvetta::mail
