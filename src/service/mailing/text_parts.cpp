#include "service/mailing/text_parts.h"

#include "mail/compose/base64_coder.h"
#include "mail/compose/mail_text.h"
#include "mail/kit/header_fields.h"
#include "mail/kit/header_words.h"

#include <algorithm>
#include <vector>

#include <QRegularExpression>
#include <QStringDecoder>

namespace calvetta::service {

namespace {

constexpr char kCrLf[] = "\r\n";
// As deep as the kit lets GMime go; a mailing nested deeper is sent as it is.
constexpr int kMaxDepth = 50;

struct HeaderField
{
    QByteArray upperName; // empty for a line that starts no field
    QByteArray bytes;     // every line of the field, each with its CR LF

    // The value after the colon, with the folding line ends taken out.
    QByteArray Value() const
    {
        QByteArray value = bytes.mid(bytes.indexOf(':') + 1);
        value.replace(kCrLf, "");
        return value.trimmed();
    }
};

std::vector<HeaderField> SplitFields(const QByteArray& header)
{
    std::vector<HeaderField> fields;
    qsizetype start = 0;
    while (start < header.size()) {
        qsizetype end = header.indexOf('\n', start);
        end = end < 0 ? header.size() : end + 1;
        const QByteArray line = header.mid(start, end - start);
        start = end;
        const bool continues = line.startsWith(' ') || line.startsWith('\t');
        if (continues && !fields.empty()) {
            fields.back().bytes += line;
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        fields.push_back({colon > 0 ? line.left(colon).trimmed().toUpper() : QByteArray(), line});
    }
    return fields;
}

const HeaderField* FindField(const std::vector<HeaderField>& fields, const char* upperName)
{
    for (const HeaderField& field : fields)
        if (field.upperName == upperName)
            return &field;
    return nullptr;
}

// A message or a part: its header lines, the empty line after them (absent in a part that is all
// header), and its body.
struct Entity
{
    QByteArray header;
    bool separated = true;
    QByteArray body;

    static Entity OfPart(const QByteArray& content)
    {
        if (content.startsWith(kCrLf))
            return {{}, true, content.mid(2)};
        const qsizetype blank = content.indexOf("\r\n\r\n");
        if (blank < 0)
            return {content, false, {}};
        return {content.left(blank + 2), true, content.mid(blank + 4)};
    }

    QByteArray Bytes() const { return header + (separated ? kCrLf : "") + body; }
};

bool PrepareEntity(Entity& entity, const QStringList& placeholders, int depth);

// The part contents of a multipart body, as ranges between its delimiter lines; the CR LF in front of
// a delimiter belongs to the delimiter.
struct Range
{
    qsizetype begin = 0;
    qsizetype end = 0;
};

std::vector<Range> PartRanges(const QByteArray& body, const QByteArray& boundary)
{
    const QByteArray delimiter = "--" + boundary;
    std::vector<Range> parts;
    qsizetype open = -1; // where the current part's content begins
    qsizetype start = 0;
    while (start < body.size()) {
        qsizetype end = body.indexOf('\n', start);
        end = end < 0 ? body.size() : end + 1;
        const QByteArrayView line(body.constData() + start, end - start);
        if (line.startsWith(delimiter)) {
            QByteArrayView rest = line.sliced(delimiter.size()).trimmed();
            const bool closing = rest.startsWith("--");
            if (closing)
                rest = rest.sliced(2).trimmed();
            if (rest.isEmpty()) {
                if (open >= 0)
                    parts.push_back({open, std::max(open, start - 2)});
                if (closing)
                    return parts;
                open = end;
            }
        }
        start = end;
    }
    if (open >= 0)
        parts.push_back({open, body.size()});
    return parts;
}

bool PrepareMultipart(Entity& entity, const QByteArray& boundary, const QStringList& placeholders, int depth)
{
    const std::vector<Range> ranges = PartRanges(entity.body, boundary);
    QByteArray rebuilt;
    qsizetype copied = 0;
    bool changed = false;
    for (const Range& range : ranges) {
        Entity part = Entity::OfPart(entity.body.mid(range.begin, range.end - range.begin));
        if (!PrepareEntity(part, placeholders, depth + 1))
            continue;
        rebuilt += entity.body.mid(copied, range.begin - copied);
        rebuilt += part.Bytes();
        copied = range.end;
        changed = true;
    }
    if (changed)
        entity.body = rebuilt + entity.body.mid(copied);
    return changed;
}

bool HasEightBitBytes(const QByteArray& bytes)
{
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Bytes that their charset cannot explain are never lost. A part that says us-ascii (or nothing) but
// holds 8-bit bytes, or names a charset that no decoder knows, is read as UTF-8 when it is valid UTF-8
// and as Latin-1 otherwise, which keeps every byte as a character of its own.
QString DecodeText(const QByteArray& bytes, const QByteArray& charset)
{
    QStringDecoder decoder(charset.constData());
    const bool ascii = charset == "us-ascii" || charset == "ascii";
    if (decoder.isValid() && !(ascii && HasEightBitBytes(bytes))) {
        const QString text = decoder.decode(bytes);
        if (!decoder.hasError())
            return text;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

bool HoldsPlaceholder(const QString& text, const QStringList& placeholders)
{
    for (const QString& placeholder : placeholders)
        if (!placeholder.isEmpty() && text.contains(placeholder))
            return true;
    return false;
}

// Every placeholder of the decoded text stands whole in the encoded one, as it is sought there.
bool PlaceholdersWhole(const QByteArray& encoded, const QString& text, const QStringList& placeholders)
{
    for (const QString& placeholder : placeholders) {
        if (placeholder.isEmpty())
            continue;
        const QByteArray sought = mail::QuotedPrintableEncode(placeholder).toLatin1();
        if (encoded.count(sought) != text.count(placeholder))
            return false;
    }
    return true;
}

QString WithCrLf(QString text)
{
    text.replace(QLatin1String(kCrLf), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String(kCrLf));
    return text;
}

// The header with charset "utf-8" in its Content-Type and a quoted-printable transfer encoding; the
// other fields stay where and as they were.
QByteArray Utf8QuotedPrintableHeader(const std::vector<HeaderField>& fields)
{
    static const QRegularExpression charset(QStringLiteral(R"(;\s*charset\s*=\s*("[^"]*"|[^;\s]*))"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QByteArray encodingField = "Content-Transfer-Encoding: quoted-printable\r\n";
    const auto contentType = [&](const QByteArray& value) {
        QString text = QString::fromLatin1(value);
        text.remove(charset);
        return "Content-Type: " + text.trimmed().toLatin1() + "; charset=\"utf-8\"\r\n";
    };

    QByteArray header;
    bool typed = false, encoded = false;
    for (const HeaderField& field : fields) {
        if (field.upperName == "CONTENT-TYPE" && !typed) {
            header += contentType(field.Value());
            typed = true;
        } else if (field.upperName == "CONTENT-TRANSFER-ENCODING") {
            if (!encoded)
                header += encodingField;
            encoded = true;
        } else {
            header += field.bytes;
        }
    }
    if (!typed)
        header += contentType("text/plain");
    if (!encoded)
        header += encodingField;
    return header;
}

bool PrepareTextPart(Entity& entity, const std::vector<HeaderField>& fields,
                     const mail::header_fields::Parameters& type, const QStringList& placeholders)
{
    const HeaderField* encodingField = FindField(fields, "CONTENT-TRANSFER-ENCODING");
    const QByteArray encoding = encodingField ? encodingField->Value().toLower() : QByteArray("7bit");
    const QByteArray charset = type.Get("charset").value_or("us-ascii").trimmed().toLower();

    QByteArray bytes;
    if (encoding == "quoted-printable") {
        bytes = DecodeQuotedPrintable(entity.body);
    } else if (encoding == "base64") {
        mail::CBase64Coder coder;
        coder.DecodeBytes(entity.body);
        bytes = coder.GetRawData();
    } else {
        bytes = entity.body;
    }
    const QString text = DecodeText(bytes, charset);
    if (!HoldsPlaceholder(text, placeholders))
        return false;
    const bool utf8 = charset == "utf-8" || charset == "utf8";
    if (utf8 && encoding == "quoted-printable" && PlaceholdersWhole(entity.body, text, placeholders))
        return false;

    entity.header = Utf8QuotedPrintableHeader(fields);
    entity.body = mail::QuotedPrintableEncode(WithCrLf(text)).toLatin1();
    return true;
}

bool PrepareEntity(Entity& entity, const QStringList& placeholders, int depth)
{
    if (depth > kMaxDepth)
        return false;
    const std::vector<HeaderField> fields = SplitFields(entity.header);
    const HeaderField* typeField = FindField(fields, "CONTENT-TYPE");
    const auto type = mail::header_fields::ParseParameters(typeField ? typeField->Value() : "text/plain");
    if (!type)
        return false; // a type that cannot be read safely is left as it is
    const QByteArray kind = type->value.trimmed().toLower();
    if (kind.startsWith("multipart/")) {
        const auto boundary = type->Get("boundary");
        return boundary && !boundary->isEmpty() && PrepareMultipart(entity, *boundary, placeholders, depth);
    }
    if (kind.startsWith("text/"))
        return PrepareTextPart(entity, fields, *type, placeholders);
    return false;
}

} // namespace

void PrepareTextParts(MailingMessage& message, const QStringList& placeholders)
{
    Entity whole{message.mimeHeader, true, message.body};
    if (!PrepareEntity(whole, placeholders, 0))
        return;
    message.mimeHeader = whole.header;
    message.body = whole.body;
}

QByteArray DecodeQuotedPrintable(QByteArrayView encoded)
{
    QByteArray out;
    out.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c != '=') {
            out += c;
            continue;
        }
        // A soft line break, blanks before its line end allowed.
        qsizetype next = i + 1;
        while (next < encoded.size() && (encoded[next] == ' ' || encoded[next] == '\t'))
            ++next;
        if (next < encoded.size() && (encoded[next] == '\n' || encoded.sliced(next).startsWith(kCrLf))) {
            i = encoded[next] == '\n' ? next : next + 1;
            continue;
        }
        if (i + 2 < encoded.size() && mail::header_words::HexValue(encoded[i + 1]) >= 0 &&
            mail::header_words::HexValue(encoded[i + 2]) >= 0) {
            out += char(mail::header_words::HexValue(encoded[i + 1]) * 16 +
                        mail::header_words::HexValue(encoded[i + 2]));
            i += 2;
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace calvetta::service
