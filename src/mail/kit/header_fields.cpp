// Mending header fields: address lists get properly quoted or encoded display names, unstructured
// texts get encoded words of legal length, file names in a disposition get RFC 2231, and long lines
// are folded. A field that is standard already keeps its lines.
#include "mail/kit/header_fields.h"

#include "mail/kit/header_words.h"

#include <QString>

namespace calvetta::mail::header_fields {

using namespace header_words;

namespace {

// A parameter value of RFC 2231 is cut into sections of about this length.
constexpr qsizetype kSectionLength = 60;

enum class Kind
{
    Addresses,
    Text,
    WithParameters,
    Other,
};

Kind KindOf(const Field& field)
{
    static const char* const kAddressFields[] = {
        "From",        "To",        "Cc",        "Bcc",        "Reply-To",      "Sender",
        "Resent-From", "Resent-To", "Resent-Cc", "Resent-Bcc", "Resent-Sender", "Disposition-Notification-To",
    };
    static const char* const kTextFields[] = {"Subject", "Comments", "X-Mailer", "Organization"};
    for (const char* name : kAddressFields)
        if (field.Is(name))
            return Kind::Addresses;
    for (const char* name : kTextFields)
        if (field.Is(name))
            return Kind::Text;
    if (field.Is("Content-Type") || field.Is("Content-Disposition"))
        return Kind::WithParameters;
    // Fields of one's own are unstructured text unless their definer says otherwise.
    return field.name.toLower().startsWith("x-") ? Kind::Text : Kind::Other;
}

// The lines as they stood when none is too long, else the field folded afresh.
QByteArrayList Folded(const Field& field, bool structured)
{
    for (const QByteArray& line : field.lines)
        if (line.size() > kFoldColumn)
            return FoldField(field.name + ':' + field.Value(), structured);
    return field.lines;
}

bool IsAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() > 0x7F)
            return false;
    return true;
}

bool LongestWordExceeds(const QByteArray& text, qsizetype limit)
{
    qsizetype run = 0;
    for (const char c : text) {
        run = IsWhitespace(c) ? 0 : run + 1;
        if (run > limit)
            return true;
    }
    return false;
}

// --- address lists

struct Mailbox
{
    QByteArray phrase; // the display name as written
    QByteArray address;
    bool angle = false;
};

// The parts of a phrase: quoted strings (unescaped, flagged) and the text between them.
std::vector<std::pair<bool, QByteArray>> PhraseSegments(const QByteArray& phrase)
{
    std::vector<std::pair<bool, QByteArray>> segments;
    QByteArray current;
    bool quoted = false;
    for (qsizetype i = 0; i < phrase.size(); ++i) {
        const char c = phrase[i];
        if (quoted && c == '\\' && i + 1 < phrase.size()) {
            current += phrase[++i];
        } else if (c == '"') {
            if (!current.isEmpty() || quoted)
                segments.emplace_back(quoted, current);
            current.clear();
            quoted = !quoted;
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        segments.emplace_back(quoted, current);
    return segments;
}

bool PhraseNeedsMending(const QByteArray& phrase)
{
    if (HasEightBit(phrase) || HasFaultyEncodedWord(phrase))
        return true;
    static const QByteArray kSpecials = "()<>[]:;@\\,.";
    for (const auto& [quoted, text] : PhraseSegments(phrase)) {
        // An encoded word inside quotes is not decoded by a reader that keeps to the rules.
        if (quoted && HasEncodedWord(text))
            return true;
        if (!quoted)
            for (const char c : text)
                if (kSpecials.contains(c))
                    return true;
    }
    return false;
}

QString DecodePhrase(const QByteArray& phrase)
{
    QString name;
    for (const auto& segment : PhraseSegments(phrase))
        name += DecodeWords(segment.second);
    return name.trimmed();
}

// Nullopt for what is not a plain list of mailboxes (groups, comments): such a field is only folded.
std::optional<std::vector<Mailbox>> ParseMailboxes(const QByteArray& value)
{
    std::vector<Mailbox> mailboxes;
    QByteArray item;
    bool quoted = false;
    int angle = 0;
    const auto finishItem = [&]() -> bool {
        const QByteArray text = item.trimmed();
        item.clear();
        if (text.isEmpty())
            return true;
        Mailbox mailbox;
        bool inQuote = false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (inQuote && text[i] == '\\') {
                ++i;
            } else if (text[i] == '"') {
                inQuote = !inQuote;
            } else if (!inQuote && text[i] == '<') {
                const qsizetype close = text.indexOf('>', i);
                if (close < 0 || !text.mid(close + 1).trimmed().isEmpty())
                    return false;
                mailbox.phrase = text.left(i).trimmed();
                mailbox.address = text.mid(i + 1, close - i - 1).trimmed();
                mailbox.angle = true;
                mailboxes.push_back(mailbox);
                return true;
            }
        }
        if (inQuote || text.contains(' ') || text.contains('\t'))
            return false;
        mailbox.address = text;
        mailboxes.push_back(mailbox);
        return true;
    };
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (quoted && c == '\\' && i + 1 < value.size()) {
            item += c;
            item += value[++i];
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == '<')
            ++angle;
        else if (!quoted && c == '>')
            --angle;
        else if (!quoted && angle == 0 && (c == '(' || c == ':' || c == ';'))
            return std::nullopt;
        if (!quoted && angle == 0 && c == ',') {
            if (!finishItem())
                return std::nullopt;
            continue;
        }
        item += c;
    }
    if (quoted || angle != 0 || !finishItem())
        return std::nullopt;
    return mailboxes;
}

QByteArray MailboxText(const Mailbox& mailbox, qsizetype room)
{
    const QString name = DecodePhrase(mailbox.phrase);
    const QByteArray address = mailbox.angle ? '<' + mailbox.address + '>' : mailbox.address;
    if (name.isEmpty())
        return address;
    if (IsAscii(name) && !name.contains(QLatin1String("=?")))
        return QuotedString(name.toLatin1()) + ' ' + address;
    return EncodeWords(name, room).join(' ') + ' ' + address;
}

QByteArrayList StandardAddresses(const Field& field)
{
    const std::optional<std::vector<Mailbox>> mailboxes = ParseMailboxes(field.Value());
    if (!mailboxes)
        return Folded(field, true);
    bool mend = false;
    for (const Mailbox& mailbox : *mailboxes)
        mend = mend || PhraseNeedsMending(mailbox.phrase);
    for (const QByteArray& line : field.lines)
        mend = mend || line.size() > kFoldColumn;
    if (!mend)
        return field.lines;
    QByteArrayList texts;
    for (const Mailbox& mailbox : *mailboxes)
        texts << MailboxText(mailbox, texts.isEmpty() ? kFoldColumn - field.name.size() - 2 : kMaxWordLength);
    return FoldField(field.name + ": " + texts.join(", "), true);
}

// --- unstructured text

QByteArrayList StandardText(const Field& field)
{
    const QByteArray value = field.Value();
    const bool mend = HasEightBit(value) || HasFaultyEncodedWord(value) ||
                      LongestWordExceeds(value, kMaxLineLength - field.name.size() - 2);
    if (!mend)
        return Folded(field, false);
    const QString text = DecodeWords(value).trimmed();
    const qsizetype room = kFoldColumn - field.name.size() - 2;
    const bool plain = IsAscii(text) && !text.contains(QLatin1String("=?")) &&
                       !LongestWordExceeds(text.toLatin1(), kFoldColumn - 2);
    const QByteArray body = plain ? text.toLatin1() : EncodeWords(text, room).join(' ');
    return FoldField(field.name + ": " + body, false);
}

// --- values with parameters

bool IsTokenChar(char c)
{
    static const QByteArray kSpecials = "()<>@,;:\\\"/[]?=";
    const auto b = static_cast<unsigned char>(c);
    return b > 0x20 && b < 0x7F && !kSpecials.contains(c);
}

QByteArray ParameterText(const QByteArray& name, const QByteArray& value)
{
    const bool token = !value.isEmpty() && std::all_of(value.begin(), value.end(), IsTokenChar);
    return name + '=' + (token ? value : QuotedString(value));
}

// RFC 2231: "name*=utf-8''%C3%A4..." or, when long, numbered sections of it.
QByteArrayList ExtendedParameter(const QByteArray& name, const QString& text)
{
    static const QByteArray kAttributeChars = "!#$&+-.^_`|~";
    QByteArrayList units; // one per byte: a character or its %XX, never to be cut
    for (const char ch : text.toUtf8()) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
            kAttributeChars.contains(ch))
            units << QByteArray(1, ch);
        else
            units << QByteArray("%") + kHexDigits[b >> 4] + kHexDigits[b & 0xF];
    }
    const QByteArray whole = units.join();
    if (whole.size() <= kSectionLength)
        return {name + "*=utf-8''" + whole};
    QByteArrayList sections;
    QByteArray section;
    for (const QByteArray& unit : units) {
        if (section.size() + unit.size() > kSectionLength) {
            sections << section;
            section.clear();
        }
        section += unit;
    }
    sections << section;
    QByteArrayList texts;
    for (qsizetype i = 0; i < sections.size(); ++i)
        texts << name + '*' + QByteArray::number(i) + "*=" + (i == 0 ? "utf-8''" : "") + sections[i];
    return texts;
}

QByteArrayList StandardParameters(const Field& field)
{
    const std::optional<Parameters> parsed = ParseParameters(field.Value());
    if (!parsed || HasEightBit(parsed->value))
        return Folded(field, true);
    const auto extended = [](const QByteArray& name, const QByteArray& value) {
        if (name.endsWith('*'))
            return false; // already RFC 2231
        // An encoded word is no legal parameter value, however common in file names.
        return HasEightBit(value) || HasEncodedWord(value);
    };
    bool mend = false;
    for (const auto& [name, value] : parsed->parameters)
        mend = mend || extended(name, value);
    if (!mend)
        return Folded(field, true);

    QByteArrayList texts;
    for (const auto& [name, value] : parsed->parameters) {
        if (extended(name, value))
            texts << ExtendedParameter(name, DecodeWords(value));
        else
            texts << ParameterText(name, value);
    }
    QByteArrayList lines{field.name + ": " + parsed->value + (texts.isEmpty() ? "" : ";")};
    for (qsizetype i = 0; i < texts.size(); ++i)
        lines << '\t' + texts[i] + (i + 1 < texts.size() ? ";" : "");
    QByteArrayList cut;
    for (const QByteArray& line : lines)
        cut << CutLongLine(line);
    return cut;
}

} // namespace

QByteArray Field::Value() const
{
    QByteArray value = lines.value(0).mid(name.size() + 1);
    for (qsizetype i = 1; i < lines.size(); ++i)
        value += lines[i];
    return value;
}

bool Field::Is(const char* fieldName) const
{
    return name.compare(fieldName, Qt::CaseInsensitive) == 0;
}

std::optional<QByteArray> Parameters::Get(const char* name) const
{
    for (const auto& [key, value] : parameters)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

std::optional<Parameters> ParseParameters(const QByteArray& text)
{
    QByteArrayList segments;
    QByteArray current;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted && c == '\\' && i + 1 < text.size()) {
            current += c;
            current += text[++i];
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        if (!quoted && c == '(')
            return std::nullopt; // comments are rare here and not worth the risk of a wrong reading
        if (!quoted && c == ';') {
            segments << current;
            current.clear();
            continue;
        }
        current += c;
    }
    if (quoted)
        return std::nullopt;
    segments << current;

    Parameters parsed;
    parsed.value = segments.takeFirst().trimmed();
    for (const QByteArray& segment : segments) {
        const QByteArray item = segment.trimmed();
        if (item.isEmpty())
            continue;
        const qsizetype equals = item.indexOf('=');
        if (equals <= 0)
            return std::nullopt;
        const QByteArray name = item.left(equals).trimmed();
        const QByteArray raw = item.mid(equals + 1).trimmed();
        QByteArray value;
        if (raw.startsWith('"')) {
            if (raw.size() < 2 || !raw.endsWith('"'))
                return std::nullopt;
            for (qsizetype i = 1; i + 1 < raw.size(); ++i) {
                if (raw[i] == '\\' && i + 2 < raw.size())
                    ++i;
                value += raw[i];
            }
        } else {
            if (raw.contains(' ') || raw.contains('\t'))
                return std::nullopt;
            value = raw;
        }
        parsed.parameters.emplace_back(name, value);
    }
    return parsed;
}

QByteArrayList StandardField(const Field& field)
{
    switch (KindOf(field)) {
    case Kind::Addresses:
        return StandardAddresses(field);
    case Kind::Text:
        return StandardText(field);
    case Kind::WithParameters:
        return StandardParameters(field);
    case Kind::Other:
        break;
    }
    return Folded(field, true);
}

} // namespace calvetta::mail::header_fields
