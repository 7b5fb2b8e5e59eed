// The one reader and writer of message files. The service, the editor and the main program all come
// through here, so a file reads the same wherever it is opened.
#include "storage/message_file.h"

#include "platform/clock.h"
#include "platform/text_file.h"

#include <algorithm>
#include <array>
#include <vector>

#include <QFile>

namespace calvetta::storage {

namespace {

constexpr QLatin1String kCommentLine("// Calvetta");
constexpr QLatin1String kInfoMarker("<<<__TAVO__INFO__PART__>>>");
constexpr QLatin1String kTextMarker("<<<__TAVO__TEXT__PART__>>>");
constexpr QLatin1String kHtmlMarker("<<<__TAVO__HTML__PART__>>>");
constexpr QLatin1String kFileMarker("<<<__TAVO__FILE__PART__>>>");
constexpr QLatin1String kCidMarker("<<<__TAVO__CID__PART__>>>");
constexpr QLatin1String kSourceModeLine("<!-- TAVOSOURCEMODE -->");
constexpr QLatin1String kContentIdPrefix("cid:");

constexpr int kInfoLineCount = 6;
constexpr int kAttachmentLines = 3;
constexpr int kImageLines = 4;
constexpr int kContentIdCounterDigits = 3;

// The head of a draft is a few hundred bytes; reading stops once it is complete, so listing a folder
// of drafts does not read their bodies.
constexpr qint64 kFirstHeadRead = 4096;

// What an empty body must hold for Save to drop the HTML: these tags and entities, written in any
// case, with every "/" taken out first, in this order.
constexpr std::array<QLatin1String, 5> kEmptyBodyPieces = {QLatin1String("<PRE>"), QLatin1String("<BODY>"),
                                                           QLatin1String("&NBSP;"), QLatin1String("<P>"),
                                                           QLatin1String("<BR>")};

struct Line
{
    QString text;
    bool ended = false; // a line break followed it

    // Markers are whole lines, also when the caller keeps the lines' white space.
    bool Is(QLatin1String marker) const { return text.trimmed() == marker; }
};

// The lines of a decoded file, read whole whatever their length. Reading past the end yields empty
// lines that did not end, as the format's readers always had it.
class LineReader
{
public:
    LineReader(const QString& text, bool trim) : m_text(text), m_trim(trim) {}

    bool AtEnd() const { return m_position >= m_text.size(); }

    Line Next()
    {
        if (AtEnd())
            return {};
        Line line;
        const qsizetype lineBreak = m_text.indexOf(QLatin1Char('\n'), m_position);
        if (lineBreak < 0) {
            line.text = m_text.mid(m_position);
            m_position = m_text.size();
        } else {
            line.text = m_text.mid(m_position, lineBreak - m_position);
            if (line.text.endsWith(QLatin1Char('\r'))) // CR LF is one line break
                line.text.chop(1);
            line.ended = true;
            m_position = lineBreak + 1;
        }
        if (m_trim)
            line.text = line.text.trimmed();
        return line;
    }

    // Reads lines until one is the marker; false when the text ends first.
    bool SkipTo(QLatin1String marker)
    {
        while (!AtEnd())
            if (Next().Is(marker))
                return true;
        return false;
    }

    // The lines up to the marker, or to the end, each followed by "\n".
    QString TakeSection(QLatin1String endMarker)
    {
        QString section;
        while (!AtEnd()) {
            const Line line = Next();
            if (line.Is(endMarker))
                break;
            section += line.text;
            section += QLatin1Char('\n');
        }
        return section;
    }

private:
    const QString& m_text;
    const bool m_trim;
    qsizetype m_position = 0;
};

struct Head
{
    QStringList lines; // as many as asked for, empty ones for a file that ends early
    bool found = false;
    bool lastEnded = false;
};

// The info lines after the info marker.
Head ReadHead(LineReader& reader, int count)
{
    Head head;
    head.found = reader.SkipTo(kInfoMarker);
    Line line;
    for (int i = 0; i < count; ++i) {
        line = head.found ? reader.Next() : Line{};
        head.lines << line.text;
    }
    head.lastEnded = line.ended;
    return head;
}

QString SwitchOrEmpty(const QString& line)
{
    return line == QLatin1String(kUnsubscribeSwitch) ? line : QString();
}

// An info value is one line of the file; a line break inside would shift every line after it.
QString OneLine(QString value)
{
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return value;
}

void RemoveTrailingSpace(QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
}

// An HTML body whose <BODY> shows nothing is not worth a part of its own: the mail then goes out
// as text only.
bool HasEmptyBody(const QString& html)
{
    const QString upper = html.toUpper();
    const qsizetype open = upper.indexOf(QLatin1String("<BODY>"));
    const qsizetype close = upper.indexOf(QLatin1String("</BODY>"));
    if (open < 0 || close < 0 || open > close)
        return false;
    QString inside = upper.mid(open, close - open);
    inside.remove(QLatin1Char('/'));
    for (const QLatin1String piece : kEmptyBodyPieces)
        inside.remove(piece);
    return inside.trimmed().isEmpty();
}

// The characters a content id may hold: those of a mail address, which is what most ids are, and
// '%' for the escapes of a cid: address. A reference ends at the first other character: a quote,
// a parenthesis, an angle bracket, white space.
bool IsContentIdChar(QChar c)
{
    return c.isLetterOrNumber() || QStringView(u"!#$%*+-./=@^_`{|}~").contains(c);
}

// Rewrites every whole "cid:<old id>" to "cid:<new id>" in one pass, so that a short id never takes
// the start of a longer one and an id just given out is never renamed a second time.
QString RenameReferences(const QString& html, const QStringList& oldIds, const QStringList& newIds)
{
    std::vector<qsizetype> byLength(oldIds.size());
    for (qsizetype i = 0; i < oldIds.size(); ++i)
        byLength[i] = i;
    // Longest first; among equal ids the first image wins, as it always did.
    std::stable_sort(byLength.begin(), byLength.end(),
                     [&](qsizetype a, qsizetype b) { return oldIds[a].size() > oldIds[b].size(); });

    QString result;
    result.reserve(html.size());
    qsizetype done = 0;
    for (qsizetype at = html.indexOf(kContentIdPrefix); at >= 0; at = html.indexOf(kContentIdPrefix, done)) {
        const qsizetype idStart = at + kContentIdPrefix.size();
        result += QStringView(html).sliced(done, idStart - done);
        done = idStart;
        for (const qsizetype i : byLength) {
            const QString& old = oldIds[i];
            const qsizetype idEnd = idStart + old.size();
            const bool whole = idEnd >= html.size() || !IsContentIdChar(html.at(idEnd));
            if (whole && QStringView(html).sliced(idStart).startsWith(old)) {
                result += newIds[i];
                done = idEnd;
                break;
            }
        }
    }
    result += QStringView(html).sliced(done);
    return result;
}

} // namespace

QString ContentIdStamp()
{
    return Clock::Now().toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString MakeContentId(const QString& stamp, int counter)
{
    return stamp + QLatin1Char('.') +
           QStringLiteral("%1").arg(counter, kContentIdCounterDigits, 10, QLatin1Char('0'));
}

bool CTmsgMessage::Save(const QString& path)
{
    m_strHtml.remove(QLatin1Char('\r'));
    m_strText.remove(QLatin1Char('\r'));
    if (HasEmptyBody(m_strHtml))
        m_strHtml.clear();

    QStringList lines{kCommentLine, kInfoMarker};
    for (const QString* info :
         {&m_strListId, &m_strSubject, &m_strListName, &m_strDescription, &m_strToForm, &m_strUnsubscribe})
        lines << OneLine(*info);
    lines << kTextMarker;
    lines += m_strText.split(QLatin1Char('\n'));
    lines << kHtmlMarker;
    if (m_nSourceMode != 0)
        lines << kSourceModeLine;
    lines += m_strHtml.split(QLatin1Char('\n'));
    // Arrays out of step write empty fields, and the reader drops such a record whole.
    lines << kFileMarker;
    for (qsizetype i = 0; i < m_arrFilePath.size(); ++i)
        lines << OneLine(m_arrFilePath[i]) << OneLine(m_arrFileName.value(i))
              << OneLine(m_arrFileSize.value(i));
    lines << kCidMarker;
    for (qsizetype i = 0; i < m_arrCidPath.size(); ++i)
        lines << OneLine(m_arrCidPath[i]) << OneLine(m_arrCidId.value(i)) << OneLine(m_arrCidType.value(i))
              << OneLine(m_arrCidSize.value(i));
    return WriteTextLines(path, lines);
}

bool CTmsgMessage::ReadInfo(const QString& path, InfoLines lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const int count = lines == InfoLines::Six ? kInfoLineCount : kInfoLineCount - 1;
    QByteArray bytes;
    Head head;
    for (qint64 wanted = kFirstHeadRead;; wanted *= 2) {
        bytes += file.read(wanted - bytes.size());
        const bool whole = bytes.size() < wanted || file.atEnd();
        const QString text = DecodeTextFile(bytes, Unmarked::Utf16Le);
        LineReader reader(text, true);
        head = ReadHead(reader, count);
        // A line break after the last line read means every line before it is complete.
        if ((head.found && head.lastEnded) || whole)
            break;
    }
    m_strListId = head.lines[0];
    m_strSubject = head.lines[1];
    m_strListName = head.lines[2];
    m_strDescription = head.lines[3];
    m_strToForm = head.lines[4];
    m_strUnsubscribe = count == kInfoLineCount ? SwitchOrEmpty(head.lines[5]) : QString();
    return head.found && head.lastEnded && !m_strListId.isEmpty() && !m_strListName.isEmpty() &&
           !m_strToForm.isEmpty();
}

bool CTmsgMessage::Load(const QString& path, const LoadRules& rules)
{
    const auto text = ReadTextFile(path, Unmarked::Utf16Le);
    if (!text)
        return false;
    m_strFileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    Parse(*text, rules);
    return true;
}

void CTmsgMessage::Parse(const QString& text, const LoadRules& rules)
{
    const QString fileName = m_strFileName;
    *this = CTmsgMessage();
    m_strFileName = fileName;

    LineReader head(text, rules.trimLines);
    const QStringList info = ReadHead(head, kInfoLineCount).lines;
    m_strListId = info[0];
    m_strSubject = info[1];
    m_strListName = info[2];
    m_strDescription = info[3];
    m_strToForm = info[4];
    m_strUnsubscribe = info[5];
    if (rules.defaultToForm && m_strToForm.isEmpty())
        m_strToForm = QLatin1String(kEmptyToForm);
    if (rules.strictUnsubscribe)
        m_strUnsubscribe = SwitchOrEmpty(m_strUnsubscribe);

    // The bodies are looked for from the start of the file again, whatever the head held.
    LineReader reader(text, rules.trimLines);
    reader.SkipTo(kTextMarker);
    m_strText = reader.TakeSection(kHtmlMarker);
    m_strHtml = reader.TakeSection(kFileMarker);
    const QString sourceMode = kSourceModeLine + QLatin1Char('\n');
    if (m_strHtml.contains(sourceMode)) {
        m_strHtml.remove(sourceMode);
        m_nSourceMode = 1;
    }
    for (QString* body : {&m_strText, &m_strHtml}) {
        if (rules.trimBodyEnds)
            RemoveTrailingSpace(*body);
        else if (body->endsWith(QLatin1Char('\n'))) // the line break that the writer adds
            body->chop(1);
    }

    bool images = false;
    while (!reader.AtEnd()) {
        std::vector<Line> record;
        const size_t size = images ? kImageLines : kAttachmentLines;
        while (record.size() < size) {
            Line line = reader.Next();
            // The image marker ends the attachments wherever it stands; a record it cuts is lost.
            if (!images && line.Is(kCidMarker)) {
                images = true;
                record.clear();
                break;
            }
            record.push_back(std::move(line));
        }
        if (record.size() < size)
            continue;
        const bool filled =
            std::none_of(record.begin(), record.end(), [](const Line& line) { return line.text.isEmpty(); });
        if (!filled)
            continue;
        if (!images)
            AddAttachment(record[0].text, record[1].text, record[2].text);
        else if (record[3].ended)
            AddImage(record[0].text, record[1].text, record[2].text, record[3].text);
    }

    if (rules.renameContentIds && !m_arrCidId.isEmpty()) {
        const QString stamp = ContentIdStamp();
        QStringList fresh;
        for (qsizetype i = 0; i < m_arrCidId.size(); ++i)
            fresh << MakeContentId(stamp, int(i) + 1);
        m_strHtml = RenameReferences(m_strHtml, m_arrCidId, fresh);
        m_arrCidId = fresh;
    }
}

void CTmsgMessage::AddAttachment(const QString& path, const QString& name, const QString& size)
{
    m_arrFilePath << path;
    m_arrFileName << name;
    m_arrFileSize << size;
}

void CTmsgMessage::AddImage(const QString& path, const QString& contentId, const QString& type,
                            const QString& size, const QString& source)
{
    m_arrCidPath << path;
    m_arrCidId << contentId;
    m_arrCidType << type;
    m_arrCidSize << size;
    m_arrCidSource << (source.isEmpty() ? path : source);
}

void CTmsgMessage::RemoveAttachment(qsizetype index)
{
    if (index < 0 || index >= m_arrFilePath.size())
        return;
    for (QStringList* list : {&m_arrFilePath, &m_arrFileName, &m_arrFileSize})
        list->removeAt(index);
}

void CTmsgMessage::RemoveImage(qsizetype index)
{
    if (index < 0 || index >= m_arrCidPath.size())
        return;
    for (QStringList* list : {&m_arrCidPath, &m_arrCidId, &m_arrCidType, &m_arrCidSize, &m_arrCidSource})
        list->removeAt(index);
}

} // namespace calvetta::storage
