#include "mail/kit/header_words.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <QStringDecoder>

namespace calvetta::mail::header_words {

namespace {

const QByteArray kWordPrefix = "=?utf-8?q?";
const QByteArray kWordSuffix = "?=";
// Below this the first word would say almost nothing; it then simply runs a little past the column.
constexpr qsizetype kSmallestFirstWord = 24;

struct EncodedWord
{
    qsizetype begin = 0, end = 0;
    QByteArray charset;
    QByteArray bytes;
};

bool CanDecode(const QByteArray& charset)
{
    return QStringDecoder(charset.constData()).isValid();
}

// "=?charset?Q?text?=" or "=?charset?B?text?=" at `at`, when it is one and its charset is known.
std::optional<EncodedWord> ParseEncodedWord(const QByteArray& text, qsizetype at)
{
    if (!text.mid(at, 2).startsWith("=?"))
        return std::nullopt;
    const qsizetype charsetEnd = text.indexOf('?', at + 2);
    if (charsetEnd < 0 || charsetEnd + 2 >= text.size() || text[charsetEnd + 2] != '?')
        return std::nullopt;
    const char encoding = text[charsetEnd + 1];
    const qsizetype textStart = charsetEnd + 3;
    const qsizetype textEnd = text.indexOf("?=", textStart);
    if (textEnd < 0)
        return std::nullopt;
    EncodedWord word;
    word.begin = at;
    word.end = textEnd + 2;
    word.charset = text.mid(at + 2, charsetEnd - at - 2);
    // RFC 2231 lets a language follow the charset: "utf-8*de".
    word.charset.truncate(word.charset.indexOf('*') < 0 ? word.charset.size() : word.charset.indexOf('*'));
    const QByteArray encoded = text.mid(textStart, textEnd - textStart);
    for (const char c : encoded + word.charset)
        if (IsWhitespace(c) || c == '?')
            return std::nullopt;
    if (word.charset.isEmpty() || !CanDecode(word.charset))
        return std::nullopt;
    if (encoding == 'B' || encoding == 'b') {
        word.bytes = QByteArray::fromBase64(encoded);
    } else if (encoding == 'Q' || encoding == 'q') {
        for (qsizetype i = 0; i < encoded.size(); ++i) {
            const char c = encoded[i];
            if (c == '_') {
                word.bytes += ' ';
            } else if (c == '=' && i + 2 < encoded.size() && HexValue(encoded[i + 1]) >= 0 &&
                       HexValue(encoded[i + 2]) >= 0) {
                word.bytes += char(HexValue(encoded[i + 1]) * 16 + HexValue(encoded[i + 2]));
                i += 2;
            } else {
                word.bytes += c;
            }
        }
    } else {
        return std::nullopt;
    }
    return word;
}

QString DecodeRaw(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

QString DecodeIn(const QByteArray& charset, const QByteArray& bytes)
{
    QStringDecoder decoder(charset.constData());
    return decoder(bytes);
}

// One run of text without blanks, cut into encoded words and what lies between them.
struct Piece
{
    bool encoded = false;
    EncodedWord word;
    QByteArray raw;
};

std::vector<Piece> PiecesOf(const QByteArray& run)
{
    std::vector<Piece> pieces;
    qsizetype at = 0;
    while (at < run.size()) {
        const qsizetype next = run.indexOf("=?", at);
        std::optional<EncodedWord> word;
        qsizetype search = next;
        while (search >= 0 && !(word = ParseEncodedWord(run, search)))
            search = run.indexOf("=?", search + 1);
        if (!word) {
            pieces.push_back({false, {}, run.mid(at)});
            break;
        }
        if (word->begin > at)
            pieces.push_back({false, {}, run.mid(at, word->begin - at)});
        pieces.push_back({true, *word, {}});
        at = word->end;
    }
    return pieces;
}

// The text cut into runs of blanks and runs of everything else, in order.
QByteArrayList Runs(const QByteArray& text)
{
    QByteArrayList runs;
    qsizetype at = 0;
    while (at < text.size()) {
        const bool blank = IsWhitespace(text[at]);
        qsizetype end = at;
        while (end < text.size() && IsWhitespace(text[end]) == blank)
            ++end;
        runs << text.mid(at, end - at);
        at = end;
    }
    return runs;
}

bool IsPhraseSafe(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '!' ||
           c == '*' || c == '+' || c == '-' || c == '/';
}

} // namespace

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

QByteArray QuotedString(const QByteArray& text)
{
    QByteArray quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

bool HasEightBit(const QByteArray& text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) > 0x7F)
            return true;
    return false;
}

bool IsWhitespace(char c)
{
    return c == ' ' || c == '\t';
}

QString DecodeWords(const QByteArray& text)
{
    QString out;
    // Words in one charset that follow each other are decoded together: senders often cut a character
    // in two between words.
    QByteArray pendingCharset, pendingBytes;
    QByteArray blanks;
    bool afterEncodedWord = false;
    const auto flush = [&] {
        if (!pendingBytes.isEmpty())
            out += DecodeIn(pendingCharset, pendingBytes);
        pendingBytes.clear();
        pendingCharset.clear();
    };
    const auto addWord = [&](const EncodedWord& word) {
        if (word.charset.compare(pendingCharset, Qt::CaseInsensitive) != 0)
            flush();
        pendingCharset = word.charset;
        pendingBytes += word.bytes;
    };

    for (const QByteArray& run : Runs(text)) {
        if (IsWhitespace(run[0])) {
            blanks = run;
            continue;
        }
        const std::vector<Piece> pieces = PiecesOf(run);
        const bool onlyWords = pieces.size() == 1 && pieces[0].encoded;
        if (!(onlyWords && afterEncodedWord)) {
            flush();
            out += QString::fromLatin1(blanks);
        }
        blanks.clear();
        for (const Piece& piece : pieces) {
            if (piece.encoded) {
                addWord(piece.word);
            } else {
                flush();
                out += DecodeRaw(piece.raw);
            }
        }
        afterEncodedWord = pieces.back().encoded;
    }
    flush();
    return out + QString::fromLatin1(blanks);
}

bool HasEncodedWord(const QByteArray& text)
{
    for (const QByteArray& run : Runs(text))
        for (const Piece& piece : PiecesOf(run))
            if (piece.encoded)
                return true;
    return false;
}

bool HasFaultyEncodedWord(const QByteArray& text)
{
    for (const QByteArray& run : Runs(text)) {
        const std::vector<Piece> pieces = PiecesOf(run);
        for (const Piece& piece : pieces) {
            if (!piece.encoded)
                continue;
            if (pieces.size() > 1 || piece.word.end - piece.word.begin > kMaxWordLength)
                return true;
        }
    }
    return false;
}

QByteArrayList EncodeWords(const QString& text, qsizetype firstRoom)
{
    QByteArrayList words;
    qsizetype limit = std::clamp(firstRoom, kSmallestFirstWord, kMaxWordLength);
    QByteArray word = kWordPrefix;
    // Character by character, so that no word ends inside one.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QByteArray encoded;
        for (const char ch : text.mid(i, length).toUtf8()) {
            const auto b = static_cast<unsigned char>(ch);
            if (b == ' ') {
                encoded += '_';
            } else if (IsPhraseSafe(b)) {
                encoded += ch;
            } else {
                encoded += '=';
                encoded += kHexDigits[b >> 4];
                encoded += kHexDigits[b & 0xF];
            }
        }
        i += length - 1;
        if (word.size() + encoded.size() + kWordSuffix.size() > limit && word.size() > kWordPrefix.size()) {
            words << word + kWordSuffix;
            word = kWordPrefix;
            limit = kMaxWordLength;
        }
        word += encoded;
    }
    if (word.size() > kWordPrefix.size() || words.isEmpty())
        words << word + kWordSuffix;
    return words;
}

QByteArrayList FoldField(const QByteArray& line, bool structured)
{
    if (line.size() <= kFoldColumn)
        return {line};
    // A break goes in front of a blank: the continuation line starts with it, and unfolding (taking the
    // line end out) gives the field back exactly. Never right after the colon, never inside quotes.
    const qsizetype colon = line.indexOf(':');
    std::vector<qsizetype> breaks;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (structured && quoted && c == '\\') {
            ++i;
            continue;
        }
        if (structured && c == '"')
            quoted = !quoted;
        if ((!quoted || !structured) && IsWhitespace(c) && i > colon + 1 && !IsWhitespace(line[i - 1]))
            breaks.push_back(i);
    }

    QByteArrayList lines;
    qsizetype start = 0;
    std::size_t next = 0;
    while (line.size() - start > kFoldColumn) {
        qsizetype chosen = -1;
        while (next < breaks.size() && breaks[next] <= start + kFoldColumn) {
            if (breaks[next] > start)
                chosen = breaks[next];
            ++next;
        }
        if (chosen < 0) {
            if (next >= breaks.size())
                break;
            chosen = breaks[next++];
        }
        lines << line.mid(start, chosen - start);
        start = chosen;
    }
    lines << line.mid(start);

    QByteArrayList cut;
    for (const QByteArray& folded : lines) {
        const QByteArrayList pieces = CutLongLine(folded);
        for (qsizetype i = 0; i < pieces.size(); ++i)
            cut << (i > 0 ? " " + pieces[i] : pieces[i]);
    }
    return cut;
}

QByteArrayList CutLongLine(const QByteArray& line)
{
    // One byte is kept free for the blank that a cut header line needs in front of its rest.
    constexpr qsizetype kPiece = kMaxLineLength - 1;
    if (line.size() <= kMaxLineLength)
        return {line};
    QByteArrayList pieces;
    for (qsizetype at = 0; at < line.size(); at += kPiece)
        pieces << line.mid(at, kPiece);
    return pieces;
}

} // namespace calvetta::mail::header_words
