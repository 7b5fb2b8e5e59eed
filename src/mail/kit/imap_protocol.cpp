#include "mail/kit/imap_protocol.h"

#include "mail/kit/header_words.h"

#include <limits>

namespace calvetta::mail::imap {

namespace {

// Deeper lists than this are refused: no response KitImap asks for nests more than three levels, and
// recursion on a hostile line of a million parentheses would overflow the stack.
constexpr int kMaxNesting = 32;

// Status responses carry free text, which may end in anything, "}" included; only data can announce a
// literal.
constexpr const char* kStatusWords[] = {"OK", "NO", "BAD", "BYE", "PREAUTH"};

// The index-th word of a line, words being separated by single spaces.
QByteArray Word(const QByteArray& line, int index)
{
    qsizetype start = 0;
    for (; index > 0; --index) {
        start = line.indexOf(' ', start);
        if (start < 0)
            return {};
        ++start;
    }
    const qsizetype end = line.indexOf(' ', start);
    return line.mid(start, end < 0 ? -1 : end - start);
}

bool IsStatusWord(const QByteArray& word)
{
    for (const char* status : kStatusWords) {
        if (word == status)
            return true;
    }
    return false;
}

bool MayAnnounceLiteral(const Response& soFar, const QByteArray& line)
{
    if (!soFar.lines.empty())
        return true; // the line after a literal goes on with the data
    return Word(line, 0) == "*" && !IsStatusWord(Word(line, 1).toUpper());
}

// The size that a line announces by ending with "{n}" (or "{n+}"), if it does.
std::optional<qint64> AnnouncedLiteral(const QByteArray& line)
{
    if (!line.endsWith('}'))
        return std::nullopt;
    const qsizetype open = line.lastIndexOf('{');
    if (open < 0)
        return std::nullopt;
    QByteArray digits = line.mid(open + 1, line.size() - open - 2);
    if (digits.endsWith('+'))
        digits.chop(1);
    if (digits.isEmpty())
        return std::nullopt;
    for (const char ch : digits) {
        if (ch < '0' || ch > '9')
            return std::nullopt;
    }
    constexpr qsizetype kMostDigits = 15; // beyond any size that could be accepted, and far from overflow
    if (digits.size() > kMostDigits)
        return std::numeric_limits<qint64>::max();
    return digits.toLongLong();
}

// Reads values from a response, going on from a line into its literal and into the line after it.
class Parser
{
public:
    Parser(const Response& response, qsizetype position) : m_response(response), m_position(position) {}

    std::optional<Value> ParseValue(int depth)
    {
        SkipSpaces();
        if (depth > kMaxNesting || AtLineEnd())
            return std::nullopt;
        switch (Line()[m_position]) {
        case '(':
            return ParseList(depth);
        case '"':
            return ParseQuoted();
        case '{':
            return ParseLiteral();
        case ')':
            return std::nullopt;
        default:
            return ParseAtom();
        }
    }

private:
    const QByteArray& Line() const { return m_response.lines[m_line]; }
    bool AtLineEnd() const { return m_position >= Line().size(); }
    void SkipSpaces()
    {
        while (!AtLineEnd() && Line()[m_position] == ' ')
            ++m_position;
    }

    std::optional<Value> ParseList(int depth)
    {
        Value list{Value::Kind::List, {}, {}};
        ++m_position;
        for (;;) {
            SkipSpaces();
            if (AtLineEnd())
                return std::nullopt;
            if (Line()[m_position] == ')') {
                ++m_position;
                return list;
            }
            auto item = ParseValue(depth + 1);
            if (!item)
                return std::nullopt;
            list.items.push_back(std::move(*item));
        }
    }

    std::optional<Value> ParseQuoted()
    {
        Value string{Value::Kind::String, {}, {}};
        for (++m_position; !AtLineEnd(); ++m_position) {
            char ch = Line()[m_position];
            if (ch == '"') {
                ++m_position;
                return string;
            }
            if (ch == '\\') {
                if (++m_position >= Line().size())
                    break;
                ch = Line()[m_position];
            }
            string.text += ch;
        }
        return std::nullopt; // a quoted string cannot go past its line
    }

    std::optional<Value> ParseLiteral()
    {
        // ReadResponse put the literal after this line only when the line ends with its announcement.
        if (!AnnouncedLiteral(Line().mid(m_position)) || m_line >= m_response.literals.size())
            return std::nullopt;
        Value string{Value::Kind::String, m_response.literals[m_line], {}};
        ++m_line;
        m_position = 0;
        return string;
    }

    std::optional<Value> ParseAtom()
    {
        // A section such as BODY[HEADER.FIELDS (TO FROM)] belongs to its atom, spaces and all.
        const qsizetype start = m_position;
        int brackets = 0;
        for (; !AtLineEnd(); ++m_position) {
            const char ch = Line()[m_position];
            if (ch == '[')
                ++brackets;
            else if (ch == ']' && brackets > 0)
                --brackets;
            else if (brackets == 0 && (ch == ' ' || ch == '(' || ch == ')'))
                break;
        }
        const QByteArray atom = Line().mid(start, m_position - start);
        if (atom.isEmpty())
            return std::nullopt;
        if (atom.toUpper() == "NIL")
            return Value{Value::Kind::Nil, {}, {}};
        return Value{Value::Kind::Atom, atom, {}};
    }

    const Response& m_response;
    size_t m_line = 0;
    qsizetype m_position;
};

bool IsQuotable(const QByteArray& value)
{
    for (const char ch : value) {
        if (static_cast<unsigned char>(ch) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

QByteArray Response::Tag() const
{
    return lines.empty() ? QByteArray() : Word(lines.front(), 0);
}

QByteArray Response::Status() const
{
    return lines.empty() ? QByteArray() : Word(lines.front(), 1).toUpper();
}

QString Response::StatusText() const
{
    if (lines.empty())
        return {};
    const QByteArray& line = lines.front();
    const qsizetype space = line.indexOf(' ');
    return QString::fromUtf8(space < 0 ? QByteArray() : line.mid(space + 1));
}

QByteArray Response::Raw() const
{
    QByteArray raw;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            raw += "\r\n";
        raw += lines[i];
        if (i < literals.size())
            raw += "\r\n" + literals[i];
    }
    return raw;
}

std::optional<Response> ReadResponse(MailSocket& socket, KitLog& log)
{
    Response response;
    qsizetype total = 0;
    for (;;) {
        auto line = socket.ReadLine();
        if (!line)
            return std::nullopt;
        total += line->size();
        const qint64 size = MayAnnounceLiteral(response, *line) ? AnnouncedLiteral(*line).value_or(-1) : -1;
        response.lines.push_back(std::move(*line));
        if (size < 0)
            return response;
        if (size > kMaxLiteralBytes || total + size > kMaxResponseBytes) {
            log.Add(QStringLiteral("The server announced %1 bytes, more than the %2 bytes that are read; the "
                                   "connection is closed.")
                        .arg(size)
                        .arg(kMaxLiteralBytes));
            socket.Close();
            return std::nullopt;
        }
        auto literal = socket.ReadBytes(static_cast<qsizetype>(size));
        if (!literal)
            return std::nullopt;
        total += literal->size();
        response.literals.push_back(std::move(*literal));
    }
}

std::optional<NumberedData> ParseNumberedData(const Response& response)
{
    if (response.lines.empty() || response.Tag() != "*")
        return std::nullopt;
    bool ok = false;
    const quint32 number = Word(response.lines.front(), 1).toUInt(&ok);
    if (!ok)
        return std::nullopt;
    return NumberedData{number, Word(response.lines.front(), 2).toUpper()};
}

std::optional<FetchData> ParseFetch(const Response& response)
{
    const auto data = ParseNumberedData(response);
    if (!data || data->kind != "FETCH")
        return std::nullopt;
    // "* 12 FETCH (" : the list starts after the third word.
    const QByteArray& line = response.lines.front();
    const qsizetype afterNumber = line.indexOf(' ', 2);
    const qsizetype afterKind = afterNumber < 0 ? -1 : line.indexOf(' ', afterNumber + 1);
    if (afterKind < 0)
        return std::nullopt;
    auto list = Parser(response, afterKind + 1).ParseValue(0);
    if (!list || list->kind != Value::Kind::List || list->items.size() % 2 != 0)
        return std::nullopt;
    FetchData fetch{data->number, {}};
    for (size_t i = 0; i < list->items.size(); i += 2) {
        Value& name = list->items[i];
        if (name.kind != Value::Kind::Atom)
            return std::nullopt;
        fetch.attributes.emplace_back(name.text.toUpper(), std::move(list->items[i + 1]));
    }
    return fetch;
}

Command::Command(const QByteArray& verb) : m_pieces{verb}, m_shown(verb)
{}

Command& Command::Atom(const QByteArray& atom)
{
    m_pieces.back() += ' ' + atom;
    m_shown += ' ' + atom;
    return *this;
}

Command& Command::String(const QByteArray& value, bool secret)
{
    if (IsQuotable(value)) {
        const QByteArray quoted = header_words::QuotedString(value);
        m_pieces.back() += ' ' + quoted;
        m_shown += secret ? QByteArray(" \"********\"") : ' ' + quoted;
        return *this;
    }
    const QByteArray announcement = " {" + QByteArray::number(value.size()) + '}';
    m_pieces.back() += announcement;
    m_pieces.push_back(value);
    m_shown += secret ? QByteArray(" ********") : announcement + ' ' + value;
    return *this;
}

Command& Command::Mailbox(const QString& name)
{
    return String(EncodeMailboxName(name));
}

QByteArray EncodeMailboxName(const QString& name)
{
    QByteArray encoded;
    QByteArray wide; // a run of characters outside printable ASCII, as UTF-16 big-endian
    const auto endRun = [&] {
        if (wide.isEmpty())
            return;
        QByteArray base64 = wide.toBase64(QByteArray::OmitTrailingEquals);
        encoded += '&' + base64.replace('/', ',') + '-';
        wide.clear();
    };
    for (const QChar ch : name) {
        const char16_t unit = ch.unicode();
        if (unit >= 0x20 && unit <= 0x7e) {
            endRun();
            encoded += unit == '&' ? QByteArray("&-") : QByteArray(1, static_cast<char>(unit));
        } else {
            wide += static_cast<char>(unit >> 8);
            wide += static_cast<char>(unit & 0xff);
        }
    }
    endRun();
    return encoded;
}

} // namespace calvetta::mail::imap
