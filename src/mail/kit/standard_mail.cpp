// The standard form of a message: the entity tree is walked once, each header field is mended where it
// must be (header_fields.cpp) and each body is brought to legal lines by its transfer encoding.
#include "mail/kit/standard_mail.h"

#include "mail/kit/header_fields.h"
#include "mail/kit/header_words.h"
#include "mail/kit/mail_header.h"

#include <algorithm>
#include <cstring>

namespace calvetta::mail {

namespace {

using header_fields::Field;
using header_words::CutLongLine;
using header_words::HexValue;
using header_words::kHexDigits;
using header_words::kMaxLineLength;

// RFC 2045's length of an encoded line, soft break included.
constexpr qsizetype kEncodedLineLength = 76;
// Mail nested deeper than this is hostile; what lies below is treated as opaque text.
constexpr int kMaxDepth = 40;

struct Entity
{
    std::vector<Field> fields;
    QByteArrayList body;
    // The message ended without a line end inside this body, which the wire will add.
    bool endsOpen = false;
};

// Every CR LF, lone LF and lone CR ends a line; a final line end starts no line. The lines are views
// into `text`, which outlives them: nothing is copied until the standard form is joined.
QByteArrayList SplitLines(const QByteArray& text)
{
    QByteArrayList lines;
    const char* const data = text.constData();
    const qsizetype size = text.size();
    qsizetype start = 0;
    while (start < size) {
        // The next LF, and a CR before it, which is rare anywhere but right in front of the LF.
        const auto* lf = static_cast<const char*>(std::memchr(data + start, '\n', size - start));
        const qsizetype lfAt = lf ? lf - data : size;
        const auto* cr = static_cast<const char*>(std::memchr(data + start, '\r', lfAt - start));
        qsizetype end = cr ? cr - data : lfAt;
        if (end == size) {
            lines << QByteArray::fromRawData(data + start, size - start);
            break;
        }
        lines << QByteArray::fromRawData(data + start, end - start);
        if (data[end] == '\r' && end + 1 < size && data[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

Entity ParseEntity(const QByteArrayList& lines, qsizetype begin, qsizetype end)
{
    Entity entity;
    qsizetype i = begin;
    for (; i < end; ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty()) {
            ++i;
            break;
        }
        if (header_words::IsWhitespace(line[0]) && !entity.fields.empty()) {
            entity.fields.back().lines << line;
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !IsValidFieldName(line.left(colon)))
            break; // the body begins without its empty line; it gets one
        entity.fields.push_back({line.left(colon), {line}});
    }
    for (; i < end; ++i)
        entity.body << lines[i];
    return entity;
}

Field* FindField(Entity& entity, const char* name)
{
    for (Field& field : entity.fields)
        if (field.Is(name))
            return &field;
    return nullptr;
}

void RemoveFields(Entity& entity, const char* name)
{
    std::erase_if(entity.fields, [name](const Field& field) { return field.Is(name); });
}

void SetField(Entity& entity, const QByteArray& name, const QByteArray& value)
{
    const Field field{name, {name + ": " + value}};
    if (Field* existing = FindField(entity, name.constData()))
        *existing = field;
    else
        entity.fields.push_back(field);
}

QByteArray TransferEncoding(Entity& entity)
{
    const Field* field = FindField(entity, "Content-Transfer-Encoding");
    return field ? field->Value().trimmed().toLower() : QByteArray();
}

bool IsIdentityEncoding(const QByteArray& encoding)
{
    return encoding.isEmpty() || encoding == "7bit" || encoding == "8bit" || encoding == "binary";
}

bool AnyLineLongerThan(const QByteArrayList& lines, qsizetype length)
{
    for (const QByteArray& line : lines)
        if (line.size() > length)
            return true;
    return false;
}

// Quoted-printable units written into lines of at most 76 characters, soft breaks between them.
class EncodedLines
{
public:
    explicit EncodedLines(QByteArrayList& out) : m_out(out) {}

    void Add(unsigned char b, bool escape)
    {
        if (escape)
            Add('=', kHexDigits[b >> 4], kHexDigits[b & 0xF]);
        else
            Add(char(b));
    }
    // One unit of one character, or of three ("=XX"), never cut by a soft break.
    void Add(char first, char second = 0, char third = 0)
    {
        const int size = second ? 3 : 1;
        if (m_size + size > kEncodedLineLength - 1)
            Break();
        m_line[m_size++] = first;
        if (second) {
            m_line[m_size++] = second;
            m_line[m_size++] = third;
        }
    }
    void EndLine(bool soft)
    {
        if (soft) {
            if (m_size + 1 > kEncodedLineLength)
                Break();
            m_line[m_size++] = '=';
        }
        m_out << QByteArray(m_line, m_size);
        m_size = 0;
    }

private:
    void Break()
    {
        m_line[m_size++] = '=';
        m_out << QByteArray(m_line, m_size);
        m_size = 0;
    }

    QByteArrayList& m_out;
    char m_line[kEncodedLineLength + 1] = {};
    int m_size = 0;
};

bool IsUpperHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// True when every byte is printable ASCII, a blank or a tab, and none is "=": the common line, which
// needs none of the checks of an escape. It runs over every line of every message that leaves.
bool IsPlainText(const QByteArray& line)
{
    bool other = false;
    for (const char c : line) {
        const auto b = static_cast<unsigned char>(c);
        other |= (b < 0x20 && b != '\t') || b > 0x7E || b == '=';
    }
    return !other;
}

// Most lines are legal already and are kept as they are.
bool IsLegalQuotedPrintableLine(const QByteArray& line)
{
    if (line.size() > kEncodedLineLength)
        return false;
    if (IsPlainText(line))
        return line.isEmpty() || !header_words::IsWhitespace(line.back());
    for (qsizetype i = 0; i < line.size(); ++i) {
        const auto b = static_cast<unsigned char>(line[i]);
        if (b == '=') {
            if (i == line.size() - 1)
                return true; // a soft break
            if (i + 2 >= line.size() || !IsUpperHex(line[i + 1]) || !IsUpperHex(line[i + 2]))
                return false;
            i += 2;
        } else if (!(b >= 0x21 && b <= 0x7E) && b != ' ' && b != '\t') {
            return false;
        }
    }
    return line.isEmpty() || !header_words::IsWhitespace(line.back());
}

qsizetype LastNonBlank(const QByteArray& text)
{
    qsizetype last = text.size() - 1;
    while (last >= 0 && header_words::IsWhitespace(text[last]))
        --last;
    return last;
}

// One line of a quoted-printable body made legal: stray bytes and lone "=" encoded, blanks before a
// hard line end encoded (readers strip them), and soft breaks wherever the line is too long.
void MendQuotedPrintableLine(const QByteArray& line, EncodedLines& out)
{
    QByteArray text = line;
    // A soft break may be followed by blanks of transport padding.
    const qsizetype last = LastNonBlank(text);
    const bool softEnd = last >= 0 && text[last] == '=';
    if (softEnd)
        text.truncate(last);
    const qsizetype lastKept = softEnd ? text.size() : LastNonBlank(text);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == '=' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out.Add('=', kHexDigits[HexValue(text[i + 1])], kHexDigits[HexValue(text[i + 2])]);
            i += 2;
            continue;
        }
        const bool trailingBlank = i > lastKept && header_words::IsWhitespace(char(b));
        out.Add(b, b == '=' || (b < 0x20 && b != '\t') || b > 0x7E || trailingBlank);
    }
    out.EndLine(softEnd);
}

// `softLast`: the body ends without a line end, which a soft break keeps out of the text.
QByteArrayList MendQuotedPrintable(const QByteArrayList& body, bool softLast)
{
    if (!softLast && std::all_of(body.begin(), body.end(), IsLegalQuotedPrintableLine))
        return body;
    QByteArrayList out;
    EncodedLines lines(out);
    for (qsizetype i = 0; i < body.size(); ++i) {
        const bool last = i + 1 == body.size();
        if (last && softLast && !body[i].endsWith('='))
            MendQuotedPrintableLine(body[i] + '=', lines);
        else if (IsLegalQuotedPrintableLine(body[i]))
            out << body[i];
        else
            MendQuotedPrintableLine(body[i], lines);
    }
    return out;
}

// Quoted-printable of a plain body whose lines are too long for the wire.
QByteArrayList EncodeQuotedPrintable(const QByteArrayList& body, bool softLast)
{
    QByteArrayList out;
    EncodedLines lines(out);
    for (qsizetype n = 0; n < body.size(); ++n) {
        const QByteArray& line = body[n];
        const qsizetype lastKept = LastNonBlank(line);
        for (qsizetype i = 0; i < line.size(); ++i) {
            const auto b = static_cast<unsigned char>(line[i]);
            const bool plain = (b >= 0x20 && b <= 0x7E && b != '=') || b == '\t';
            lines.Add(b, !plain || (i > lastKept && header_words::IsWhitespace(char(b))));
        }
        lines.EndLine(softLast && n + 1 == body.size());
    }
    return out;
}

bool IsBase64Char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/' || c == '=';
}

QByteArrayList RewrapBase64(const QByteArrayList& body)
{
    const bool legal = std::all_of(body.begin(), body.end(), [](const QByteArray& line) {
        return line.size() <= kEncodedLineLength && std::all_of(line.begin(), line.end(), IsBase64Char);
    });
    if (legal)
        return body;
    QByteArray text;
    for (const QByteArray& line : body)
        for (const char c : line)
            if (IsBase64Char(c))
                text += c;
    QByteArrayList out;
    for (qsizetype at = 0; at < text.size(); at += kEncodedLineLength)
        out << text.mid(at, kEncodedLineLength);
    return out;
}

QByteArrayList CutLongLines(const QByteArrayList& lines)
{
    if (!AnyLineLongerThan(lines, kMaxLineLength))
        return lines;
    QByteArrayList out;
    for (const QByteArray& line : lines)
        out << CutLongLine(line);
    return out;
}

QByteArrayList EntityLines(Entity& entity, int depth, bool top, bool digestChild);

bool IsDelimiter(const QByteArray& line, const QByteArray& delimiter, bool* closing)
{
    if (!line.startsWith(delimiter))
        return false;
    QByteArray rest = line.mid(delimiter.size());
    *closing = rest.startsWith("--");
    if (*closing)
        rest = rest.mid(2);
    return rest.trimmed().isEmpty();
}

// A multipart body: its parts mended one by one, its delimiters as they were, a missing closing
// delimiter added.
std::optional<QByteArrayList> MultipartLines(const QByteArrayList& body, const QByteArray& boundary,
                                             int depth, bool digest)
{
    const QByteArray delimiter = "--" + boundary;
    std::vector<qsizetype> starts;
    qsizetype close = -1;
    for (qsizetype i = 0; i < body.size() && close < 0; ++i) {
        bool closing = false;
        if (!IsDelimiter(body[i], delimiter, &closing))
            continue;
        if (closing)
            close = i;
        else
            starts.push_back(i);
    }
    if (starts.empty())
        return std::nullopt;

    QByteArrayList out = CutLongLines(body.mid(0, starts[0]));
    const qsizetype partsEnd = close >= 0 ? close : body.size();
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const qsizetype begin = starts[k] + 1;
        const qsizetype end = k + 1 < starts.size() ? starts[k + 1] : partsEnd;
        Entity part = ParseEntity(body, begin, end);
        out << delimiter;
        out << EntityLines(part, depth + 1, false, digest);
    }
    out << delimiter + "--";
    if (close >= 0)
        out << CutLongLines(body.mid(close + 1));
    return out;
}

QByteArrayList BodyLines(Entity& entity, int depth, bool digestChild)
{
    const Field* typeField = FindField(entity, "Content-Type");
    const std::optional<header_fields::Parameters> type =
        typeField ? header_fields::ParseParameters(typeField->Value()) : std::nullopt;
    QByteArray mediaType =
        type ? type->value.toLower() : QByteArray(digestChild ? "message/rfc822" : "text/plain");
    const QByteArray encoding = TransferEncoding(entity);

    if (depth < kMaxDepth && mediaType.startsWith("multipart/")) {
        const std::optional<QByteArray> boundary = type ? type->Get("boundary") : std::nullopt;
        if (boundary && !boundary->isEmpty()) {
            if (auto lines = MultipartLines(entity.body, *boundary, depth, mediaType == "multipart/digest")) {
                // A multipart is never encoded as a whole: its parts carry their own encodings.
                if (!IsIdentityEncoding(encoding))
                    RemoveFields(entity, "Content-Transfer-Encoding");
                return *lines;
            }
        }
    }
    if (depth < kMaxDepth && (mediaType == "message/rfc822" || mediaType == "message/global") &&
        IsIdentityEncoding(encoding)) {
        Entity inner = ParseEntity(entity.body, 0, entity.body.size());
        return EntityLines(inner, depth + 1, false, false);
    }
    // A soft break keeps the line end that the wire needs out of a text that ends without one.
    if (encoding == "quoted-printable")
        return MendQuotedPrintable(entity.body, entity.endsOpen);
    if (encoding == "base64")
        return RewrapBase64(entity.body);
    if (IsIdentityEncoding(encoding) && AnyLineLongerThan(entity.body, kMaxLineLength)) {
        SetField(entity, "Content-Transfer-Encoding", "quoted-printable");
        return EncodeQuotedPrintable(entity.body, entity.endsOpen);
    }
    return CutLongLines(entity.body);
}

QByteArrayList EntityLines(Entity& entity, int depth, bool top, bool digestChild)
{
    // The body first: it may change the fields (a transfer encoding dropped or set).
    const QByteArrayList body = BodyLines(entity, depth, digestChild);
    if (top && !FindField(entity, "MIME-Version")) {
        const auto firstContent =
            std::find_if(entity.fields.begin(), entity.fields.end(),
                         [](const Field& field) { return field.name.toLower().startsWith("content-"); });
        entity.fields.insert(firstContent, Field{"MIME-Version", {"MIME-Version: 1.0"}});
    }
    QByteArrayList lines;
    for (const Field& field : entity.fields)
        lines << header_fields::StandardField(field);
    lines << QByteArray();
    lines << body;
    return lines;
}

} // namespace

void ForEachStandardLine(const QByteArray& message, const std::function<void(QByteArrayView line)>& take)
{
    QByteArrayList lines = SplitLines(message);
    // A mailbox file's separator line is no header field.
    if (!lines.isEmpty() && lines.first().startsWith("From "))
        lines.removeFirst();
    Entity entity = ParseEntity(lines, 0, lines.size());
    entity.endsOpen = !message.isEmpty() && !message.endsWith('\n') && !message.endsWith('\r');
    for (const QByteArray& line : EntityLines(entity, 0, true, false))
        take(line);
}

QByteArray MakeStandardMail(const QByteArray& message)
{
    QByteArray out;
    out.reserve(message.size() + message.size() / 32 + 8);
    ForEachStandardLine(message, [&](QByteArrayView line) {
        out.append(line);
        out.append("\r\n");
    });
    return out.isEmpty() ? QByteArray("\r\n") : out;
}

} // namespace calvetta::mail
