#include "mail/kit/mime_bounds.h"

#include <algorithm>
#include <array>
#include <vector>

#include <QByteArray>

namespace calvetta::mail {
namespace {

// The fields that GMime parses as address lists when it reads a message.
constexpr std::array<QByteArrayView, 12> kAddressFields = {
    "from",        "sender",        "reply-to",        "to",        "cc",        "bcc",
    "resent-from", "resent-sender", "resent-reply-to", "resent-to", "resent-cc", "resent-bcc"};

constexpr QByteArrayView kContentType = "content-type";

// The lines of a source, each without its LF and a CR before it.
class LineReader
{
public:
    explicit LineReader(QByteArrayView source) : m_source(source) {}
    bool AtEnd() const { return m_pos >= m_source.size(); }
    QByteArrayView Peek() const { return LineAt(m_pos).first; }
    QByteArrayView Next()
    {
        const auto [line, next] = LineAt(m_pos);
        m_pos = next;
        return line;
    }

private:
    std::pair<QByteArrayView, qsizetype> LineAt(qsizetype pos) const
    {
        const qsizetype lf = m_source.indexOf('\n', pos);
        const qsizetype end = lf < 0 ? m_source.size() : lf;
        QByteArrayView line = m_source.sliced(pos, end - pos);
        if (line.endsWith('\r'))
            line.chop(1);
        return {line, lf < 0 ? m_source.size() : lf + 1};
    }

    QByteArrayView m_source;
    qsizetype m_pos = 0;
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsContinuation(QByteArrayView line)
{
    return !line.isEmpty() && IsBlank(line.front());
}

// The field name of a line that starts a field ("Name:" or "Name :"), empty otherwise.
QByteArrayView FieldName(QByteArrayView line)
{
    if (line.isEmpty() || IsBlank(line.front()))
        return {};
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return {};
    QByteArrayView name = line.first(colon);
    while (!name.isEmpty() && IsBlank(name.back()))
        name.chop(1);
    return name;
}

QByteArrayView Trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && (IsBlank(text.front()) || text.front() == '\r'))
        text = text.sliced(1);
    while (!text.isEmpty() && (IsBlank(text.back()) || text.back() == '\r'))
        text.chop(1);
    return text;
}

struct ContentType
{
    QByteArray type; // "type/subtype", lower case
    QByteArray boundary;

    bool IsMultipart() const { return type.startsWith("multipart/") && !boundary.isEmpty(); }
    bool IsMessage() const
    {
        return type == "message/rfc822" || type == "message/news" || type == "message/global";
    }
};

// The value of a parameter, unquoted; RFC 2231's "name*=charset'lang'value" is read too.
QByteArray ParameterValue(QByteArrayView value)
{
    value = Trimmed(value);
    if (value.startsWith('"')) {
        QByteArray unquoted;
        for (qsizetype i = 1; i < value.size() && value[i] != '"'; ++i) {
            if (value[i] == '\\' && i + 1 < value.size())
                ++i;
            unquoted += value[i];
        }
        return unquoted;
    }
    return value.toByteArray();
}

ContentType ParseContentType(QByteArrayView value)
{
    ContentType result;
    std::vector<QByteArrayView> segments;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == '"')
            quoted = !quoted;
        else if (value[i] == '\\' && quoted)
            ++i;
        else if (value[i] == ';' && !quoted) {
            segments.push_back(value.sliced(start, i - start));
            start = i + 1;
        }
    }
    segments.push_back(value.sliced(std::min(start, value.size())));

    result.type = Trimmed(segments.front()).toByteArray().toLower();
    for (size_t i = 1; i < segments.size(); ++i) {
        const QByteArrayView segment = Trimmed(segments[i]);
        const qsizetype equals = segment.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArrayView name = Trimmed(segment.first(equals));
        QByteArray parameter = ParameterValue(segment.sliced(equals + 1));
        if (name.compare("boundary", Qt::CaseInsensitive) == 0)
            result.boundary = parameter;
        else if (name.compare("boundary*", Qt::CaseInsensitive) == 0) {
            const qsizetype quote = parameter.lastIndexOf('\'');
            result.boundary = quote < 0 ? parameter : parameter.sliced(quote + 1);
        }
    }
    return result;
}

enum class BoundaryKind
{
    None,
    Next,
    Close,
};

// As GMime reads it: "--boundary" with nothing but blanks after it starts the next part, and
// "--boundary--" ends the multipart.
BoundaryKind MatchBoundary(QByteArrayView line, const QByteArray& boundary)
{
    if (!line.startsWith("--") || !line.sliced(2).startsWith(boundary))
        return BoundaryKind::None;
    const QByteArrayView after = line.sliced(2 + boundary.size());
    if (after.startsWith("--"))
        return BoundaryKind::Close;
    return Trimmed(after).isEmpty() ? BoundaryKind::Next : BoundaryKind::None;
}

// Every line that starts an address field, with its continuation lines, wherever it stands; and the
// counts of lines that could start a part or declare one.
MimeVerdict CheckLines(QByteArrayView source, const MimeBounds& bounds)
{
    int boundaryLines = 0;
    int contentTypeLines = 0;
    LineReader reader(source);
    while (!reader.AtEnd()) {
        const QByteArrayView line = reader.Next();
        if (line.startsWith("--") && ++boundaryLines > bounds.maxBoundaryLines)
            return MimeVerdict::TooManyBoundaryLines;
        const QByteArrayView name = FieldName(line);
        if (name.isEmpty())
            continue;
        if (name.compare(kContentType, Qt::CaseInsensitive) == 0 &&
            ++contentTypeLines > bounds.maxContentTypeLines)
            return MimeVerdict::TooManyContentTypeLines;
        if (!IsAddressFieldName(name))
            continue;
        int colons = CountAddressColons(line.sliced(line.indexOf(':') + 1));
        while (!reader.AtEnd() && IsContinuation(reader.Peek()))
            colons += CountAddressColons(reader.Next());
        if (colons > bounds.maxAddressFieldColons)
            return MimeVerdict::AddressFieldTooNested;
    }
    return MimeVerdict::Safe;
}

// Follows the MIME structure: header blocks, multipart boundaries and attached messages.
class StructureScan
{
public:
    StructureScan(QByteArrayView source, const MimeBounds& bounds) : m_reader(source), m_bounds(bounds) {}

    MimeVerdict Run()
    {
        bool expectHeaders = true;
        while (!m_reader.AtEnd()) {
            if (expectHeaders) {
                const ContentType type = ReadHeaderBlock();
                if (m_verdict != MimeVerdict::Safe)
                    return m_verdict;
                expectHeaders = Enter(type);
            } else {
                expectHeaders = ReadBodyLine();
            }
            if (m_verdict != MimeVerdict::Safe)
                return m_verdict;
        }
        return m_verdict;
    }

private:
    struct Level
    {
        QByteArray boundary; // empty for an attached message
        bool digest = false;
    };

    // Reads up to and past the empty line; the content type that GMime will take from it.
    ContentType ReadHeaderBlock()
    {
        ContentType declared;
        QByteArray current; // the Content-Type value being read, unfolded
        bool inContentType = false;
        auto finishField = [&] {
            if (!inContentType)
                return;
            const ContentType type = ParseContentType(current);
            // A later field wins, but a container is never hidden behind a plain one.
            if (type.IsMultipart() || type.IsMessage() || !(declared.IsMultipart() || declared.IsMessage()))
                declared = type;
            inContentType = false;
        };
        while (!m_reader.AtEnd()) {
            const QByteArrayView line = m_reader.Peek();
            if (line.isEmpty()) {
                m_reader.Next();
                break;
            }
            if (ActiveBoundary(line) >= 0)
                break; // the part ends before its header does
            m_reader.Next();
            if (IsContinuation(line)) {
                if (inContentType)
                    current += line;
                continue;
            }
            finishField();
            if (++m_fields > m_bounds.maxHeaderFields) {
                m_verdict = MimeVerdict::TooManyHeaderFields;
                return {};
            }
            const QByteArrayView name = FieldName(line);
            if (name.compare(kContentType, Qt::CaseInsensitive) == 0) {
                inContentType = true;
                current = line.sliced(line.indexOf(':') + 1).toByteArray();
            }
        }
        finishField();
        if (declared.type.isEmpty() && !m_levels.empty() && m_levels.back().digest)
            declared.type = "message/rfc822";
        return declared;
    }

    // Opens a level for a container; true when a header block follows at once (an attached message).
    bool Enter(const ContentType& type)
    {
        if (!type.IsMultipart() && !type.IsMessage())
            return false;
        if (static_cast<int>(m_levels.size()) >= m_bounds.maxDepth) {
            m_verdict = MimeVerdict::TooDeep;
            return false;
        }
        m_levels.push_back(
            {type.IsMultipart() ? type.boundary : QByteArray(), type.type == "multipart/digest"});
        if (type.IsMessage())
            CountPart();
        return type.IsMessage();
    }

    // One line of content; true when it starts a new part, whose header block follows.
    bool ReadBodyLine()
    {
        const QByteArrayView line = m_reader.Next();
        const int level = ActiveBoundary(line);
        if (level < 0)
            return false;
        const BoundaryKind kind = MatchBoundary(line, m_levels[level].boundary);
        m_levels.resize(kind == BoundaryKind::Close ? level : level + 1);
        if (kind == BoundaryKind::Close)
            return false;
        CountPart();
        return true;
    }

    // The innermost open multipart whose boundary the line is, or -1.
    int ActiveBoundary(QByteArrayView line) const
    {
        if (!line.startsWith("--"))
            return -1;
        for (int i = static_cast<int>(m_levels.size()) - 1; i >= 0; --i) {
            if (!m_levels[i].boundary.isEmpty() &&
                MatchBoundary(line, m_levels[i].boundary) != BoundaryKind::None)
                return i;
        }
        return -1;
    }

    void CountPart()
    {
        if (++m_parts > m_bounds.maxParts)
            m_verdict = MimeVerdict::TooManyParts;
    }

    LineReader m_reader;
    const MimeBounds& m_bounds;
    std::vector<Level> m_levels;
    int m_parts = 1;
    int m_fields = 0;
    MimeVerdict m_verdict = MimeVerdict::Safe;
};

} // namespace

bool IsAddressFieldName(QByteArrayView name)
{
    for (const QByteArrayView field : kAddressFields) {
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

int CountAddressColons(QByteArrayView value)
{
    return static_cast<int>(value.count(':'));
}

MimeVerdict CheckMimeBounds(QByteArrayView source, const MimeBounds& bounds)
{
    const MimeVerdict lines = CheckLines(source, bounds);
    if (lines != MimeVerdict::Safe)
        return lines;
    return StructureScan(source, bounds).Run();
}

} // namespace calvetta::mail
