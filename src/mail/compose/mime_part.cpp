// The parts of the MIME builder: their layouts inside the parent, their bodies and their boundaries.
#include "mail/compose/mail_text.h"
#include "mail/compose/mime_builder.h"

#include <stdexcept>

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUuid>

namespace calvetta::mail {

namespace {

constexpr qsizetype kBase64LineLength = 72;

QString U(const char* text)
{
    return QString::fromLatin1(text);
}

QByteArray Base64Lines(const QByteArray& encoded)
{
    QByteArray lines;
    lines.reserve(encoded.size() + encoded.size() / kBase64LineLength * 2);
    for (qsizetype at = 0; at < encoded.size(); at += kBase64LineLength) {
        if (at > 0)
            lines += "\r\n";
        lines += encoded.mid(at, kBase64LineLength);
    }
    return lines;
}

} // namespace

QString CSMTPAddress::GetText() const
{
    return name.isEmpty() ? address : name + U(" <") + address + U(">");
}

QString ContentTypeForFile(const QString& path)
{
    static const struct
    {
        const char* extension;
        const char* type;
    } kTypes[] = {
        {"txt", "text/plain"},
        {"htm", "text/html"},
        {"html", "text/html"},
        {"gif", "image/gif"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"tif", "image/tiff"},
        {"tiff", "image/tiff"},
        {"vcf", "text/directory"},
        {"png", "image/png"},
        {"mpg", "video/mpeg"},
        {"mpeg", "video/mpeg"},
        {"pdf", "application/pdf"},
        {"mov", "video/quicktime"},
        {"mp3", "audio/mpeg"},
        {"wav", "audio/x-wav"},
        {"zip", "application/x-zip-compressed"},
    };
    const QString extension = QFileInfo(path).suffix().trimmed().toLower();
    for (const auto& entry : kTypes)
        if (extension == QLatin1String(entry.extension))
            return U(entry.type);
    return U("application/octet-stream");
}

QString NewBoundary()
{
    // Digits and underscores only: none of them can appear in a quoted-printable or Base64 body
    // next to the "=", so a boundary never occurs inside a part.
    QString text = QUuid::createUuid().toString(QUuid::WithoutBraces);
    static const char kDigitFor[] = "012346"; // for a to f
    for (QChar& c : text) {
        if (c == QLatin1Char('-'))
            c = QLatin1Char('_');
        else if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            c = QLatin1Char(kDigitFor[c.unicode() - 'a']);
    }
    return U("----=") + text;
}

QString ZoneText(int offsetFromUtcSeconds)
{
    const int minutes = std::abs(offsetFromUtcSeconds) / 60;
    return QString::asprintf("%c%02d%02d", offsetFromUtcSeconds >= 0 ? '+' : '-', minutes / 60, minutes % 60);
}

QString DateText(const QDateTime& localTime)
{
    // English names whatever the machine's language: the field is read by programs, not people.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(localTime, U("ddd, dd MMM yyyy HH:mm:ss ")) + ZoneText(localTime.offsetFromUtc());
}

CSMTPBodyPart::CSMTPBodyPart() : m_boundary(NewBoundary())
{}

CSMTPBodyPart::CSMTPBodyPart(const CSMTPBodyPart& other)
{
    CopyFrom(other);
}

CSMTPBodyPart& CSMTPBodyPart::operator=(const CSMTPBodyPart& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

CSMTPBodyPart::~CSMTPBodyPart() = default;

void CSMTPBodyPart::CopyFrom(const CSMTPBodyPart& other)
{
    m_filePath = other.m_filePath;
    m_name = other.m_name;
    m_contentType = other.m_contentType;
    m_charset = other.m_charset;
    m_contentBase = other.m_contentBase;
    m_contentId = other.m_contentId;
    m_contentLocation = other.m_contentLocation;
    m_text = other.m_text;
    m_boundary = other.m_boundary;
    m_quotedPrintable = other.m_quotedPrintable;
    // Built aside first: `other` may be one of our own children.
    std::vector<std::unique_ptr<CSMTPBodyPart>> children;
    for (const auto& child : other.m_children) {
        children.push_back(std::make_unique<CSMTPBodyPart>(*child));
        children.back()->m_parent = this;
    }
    m_children = std::move(children);
}

bool CSMTPBodyPart::SetContentTypeFromFile(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return false;
    m_filePath = path;
    m_name = file.fileName();
    m_contentType = ContentTypeForFile(path);
    return true;
}

void CSMTPBodyPart::SetText(const QString& text)
{
    QString lines = text;
    lines.replace(U("\r\n"), U("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lines.replace(U("\n"), U("\r\n"));
    m_text = lines;
    m_contentType = U("text/plain");
}

void CSMTPBodyPart::SetContentId(const QString& id)
{
    m_contentId = id;
    m_contentLocation.clear();
}

CSMTPBodyPart& CSMTPBodyPart::GetChild(int index)
{
    if (index < 0 || index >= GetChildCount())
        throw std::invalid_argument("CSMTPBodyPart::GetChild: no child at this index");
    return *m_children[std::size_t(index)];
}

const CSMTPBodyPart& CSMTPBodyPart::GetChild(int index) const
{
    return const_cast<CSMTPBodyPart*>(this)->GetChild(index);
}

CSMTPBodyPart* CSMTPBodyPart::FindChild(const QString& contentType)
{
    for (const auto& child : m_children)
        if (child->m_contentType == contentType)
            return child.get();
    return nullptr;
}

int CSMTPBodyPart::AddChild(const CSMTPBodyPart& part)
{
    m_children.push_back(std::make_unique<CSMTPBodyPart>(part));
    m_children.back()->m_parent = this;
    return GetChildCount() - 1;
}

void CSMTPBodyPart::RemoveChild(int index)
{
    GetChild(index); // the same check
    m_children.erase(m_children.begin() + index);
}

QByteArray CSMTPBodyPart::GetPartHeader() const
{
    const QString parent = m_parent ? m_parent->m_boundary : QString();
    const QString type = OneLine(m_contentType);
    const QString charset = QuotedText(m_charset);
    const QString name = QuotedText(m_name);
    const QString boundary = QuotedText(m_boundary);
    const bool hasFile = !m_filePath.isEmpty();
    const bool hasChildren = !m_children.empty();

    // The line end in front of the delimiter belongs to the delimiter. A blank line there as well would
    // add a line end to the end of the part before, and a text would not come back as it went in.
    QString header = U("\r\n--") + parent + U("\r\n");
    if (hasFile && hasChildren) {
        header += U("Content-Type: ") + type + U("; charset=") + charset + U("; name=") + name +
                  U(";\r\n\tBoundary=") + boundary + U("\r\nContent-Transfer-Encoding: base64\r\n") +
                  U("Content-Disposition: attachment;\r\n\tfilename=") + name + U("\r\n");
    } else if (hasFile && !m_contentId.isEmpty()) {
        header += U("Content-Type: ") + type + U(";\r\n\tname=") + name +
                  U("\r\nContent-Transfer-Encoding: base64\r\n");
    } else if (hasFile) {
        header += U("Content-Type: ") + type + U(";\r\n\tname=") + name +
                  U("\r\nContent-Transfer-Encoding: base64\r\n") +
                  U("Content-Disposition: attachment;\r\n\tfilename=") + name + U("\r\n");
    } else if (hasChildren && m_quotedPrintable) {
        header += U("Content-Type: ") + type + U(";\r\n\tcharset=") + charset + U(";\r\n\tBoundary=") +
                  boundary + U("\r\nContent-Transfer-Encoding: quoted-printable\r\n");
    } else if (hasChildren) {
        header += U("Content-Type: ") + type + U(";\r\n\tBoundary=") + boundary + U("\r\n");
    } else if (m_quotedPrintable) {
        header += U("Content-Type: ") + type + U(";\r\n\tcharset=") + charset +
                  U("\r\nContent-Transfer-Encoding: quoted-printable\r\n");
    } else {
        header += U("Content-Type: ") + type + U(";\r\n\tcharset=") + charset + U("\r\n");
    }
    if (!m_contentBase.isEmpty())
        header += U("Content-Base: ") + OneLine(m_contentBase) + U("\r\n");
    if (!m_contentId.isEmpty())
        header += U("Content-ID: <") + OneLine(m_contentId) + U(">\r\n");
    if (!m_contentLocation.isEmpty())
        header += U("Content-Location: ") + OneLine(m_contentLocation) + U("\r\n");
    header += U("\r\n");
    return header.toUtf8();
}

std::optional<QByteArray> CSMTPBodyPart::GetPartBody() const
{
    if (m_filePath.isEmpty())
        return (m_quotedPrintable ? QuotedPrintableEncode(m_text) : m_text).toUtf8();
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    CBase64Coder coder;
    coder.EncodeBytes(bytes);
    return Base64Lines(coder.GetEncodedData());
}

QByteArray CSMTPBodyPart::GetPartFooter() const
{
    return (U("\r\n--") + m_boundary + U("--")).toUtf8();
}

} // namespace calvetta::mail
