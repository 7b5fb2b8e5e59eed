#include "mail/kit/gmime_support.h"

#include "mail/kit/header_words.h"
#include "mail/kit/mime_bounds.h"

#include <mutex>
#include <vector>

#include <QRegularExpression>
#include <QStringDecoder>

namespace calvetta::mail::gmime {
namespace {

// Mail that names no character set, or a wrong one, is most often in the Windows Western set.
constexpr char kFallbackCharset[] = "windows-1252";
constexpr char kEncodeCharset[] = "utf-8";

QByteArray TakeString(char* text)
{
    QByteArray bytes(text ? text : "");
    g_free(text);
    return bytes;
}

QByteArray StreamBytes(GMimeStream* stream)
{
    const GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    return QByteArray(reinterpret_cast<const char*>(array->data), static_cast<qsizetype>(array->len));
}

bool IsAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

QByteArray Unfolded(QByteArrayView raw)
{
    QByteArray unfolded;
    unfolded.reserve(raw.size());
    for (const char c : raw) {
        if (c != '\r' && c != '\n')
            unfolded += c;
    }
    return unfolded.trimmed();
}

// RFC 5322 atext, which a phrase may hold without quotes.
bool IsAtext(QChar c)
{
    static const QString kSymbols = QStringLiteral("!#$%&'*+-/=?^_`{|}~");
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || kSymbols.contains(c);
}

bool IsEncodedWords(const QString& text)
{
    static const QRegularExpression kEncodedWord(QStringLiteral("^=\\?[^?\\s]+\\?[bBqQ]\\?[^?\\s]*\\?=$"));
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return false;
    for (const QString& word : words) {
        if (!kEncodedWord.match(word).hasMatch())
            return false;
    }
    return true;
}

} // namespace

void EnsureInitialised()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

Ptr<GMimeMessage> ParseMessage(const QByteArray& source)
{
    EnsureInitialised();
    Ptr<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(source.constData(), static_cast<size_t>(source.size())));
    Ptr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    return Ptr<GMimeMessage>(g_mime_parser_construct_message(parser.get(), nullptr));
}

QByteArray ObjectBytes(GMimeObject* object)
{
    Ptr<GMimeStream> stream(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(object, nullptr, stream.get());
    return StreamBytes(stream.get());
}

QByteArray DecodedContent(GMimePart* part)
{
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content)
        return {};
    Ptr<GMimeStream> stream(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, stream.get());
    return StreamBytes(stream.get());
}

QString TextFromBytes(const QByteArray& bytes, const QByteArray& charset)
{
    const QByteArray name = charset.trimmed().toLower();
    if (!name.isEmpty() && name != "us-ascii" && name != "ascii") {
        QStringDecoder declared(name.constData());
        if (declared.isValid()) {
            QString text = declared(bytes);
            if (!declared.hasError())
                return text;
        }
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder western(kFallbackCharset);
    return western.isValid() ? QString(western(bytes)) : QString::fromLatin1(bytes);
}

QString DecodeHeaderValue(QByteArrayView raw)
{
    const QByteArray unfolded = Unfolded(raw);
    if (unfolded.isEmpty())
        return {};
    EnsureInitialised();
    return QString::fromUtf8(TakeString(g_mime_utils_header_decode_text(nullptr, unfolded.constData())));
}

QByteArray EncodeText(const QString& text)
{
    if (IsAscii(text))
        return text.toUtf8();
    EnsureInitialised();
    return TakeString(g_mime_utils_header_encode_text(nullptr, text.toUtf8().constData(), kEncodeCharset));
}

QByteArray EncodePhrase(const QString& name)
{
    if (name.isEmpty() || IsEncodedWords(name))
        return name.toUtf8();
    if (!IsAscii(name)) {
        EnsureInitialised();
        return TakeString(
            g_mime_utils_header_encode_phrase(nullptr, name.toUtf8().constData(), kEncodeCharset));
    }
    for (const QChar c : name) {
        if (!IsAtext(c) && c != QLatin1Char(' '))
            return header_words::QuotedString(name.toUtf8());
    }
    return name.toUtf8();
}

QByteArray EncodeAddressField(const QString& value)
{
    if (IsAscii(value))
        return value.toUtf8();
    const QByteArray utf8 = value.toUtf8();
    if (!IsParsableAddressValue(utf8))
        return EncodeText(value);
    EnsureInitialised();
    Ptr<InternetAddressList> list(internet_address_list_parse(nullptr, utf8.constData()));
    if (!list || internet_address_list_length(list.get()) == 0)
        return EncodeText(value);
    return TakeString(internet_address_list_to_string(list.get(), nullptr, TRUE));
}

QByteArray FormatMailbox(const QString& name, const QString& address)
{
    const QByteArray phrase = EncodePhrase(name.trimmed());
    const QByteArray addrSpec = address.trimmed().toUtf8();
    if (phrase.isEmpty())
        return addrSpec;
    return phrase + " <" + addrSpec + '>';
}

bool IsParsableAddressValue(QByteArrayView raw)
{
    return CountAddressColons(raw) <= MimeBounds{}.maxAddressFieldColons;
}

std::vector<Mailbox> ParseMailboxes(QByteArrayView raw)
{
    std::vector<Mailbox> mailboxes;
    if (!IsParsableAddressValue(raw))
        return mailboxes;
    const QByteArray unfolded = Unfolded(raw);
    EnsureInitialised();
    Ptr<InternetAddressList> list(internet_address_list_parse(nullptr, unfolded.constData()));
    if (!list)
        return mailboxes;
    // Groups hold lists of their own; they are walked with a stack of (list, next index).
    std::vector<std::pair<InternetAddressList*, int>> pending{{list.get(), 0}};
    while (!pending.empty()) {
        auto& [current, index] = pending.back();
        if (index >= internet_address_list_length(current)) {
            pending.pop_back();
            continue;
        }
        InternetAddress* address = internet_address_list_get_address(current, index++);
        if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
            const char* name = internet_address_get_name(address);
            mailboxes.push_back(
                {QString::fromUtf8(name ? name : ""),
                 QString::fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)))});
        } else if (INTERNET_ADDRESS_IS_GROUP(address)) {
            pending.emplace_back(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), 0);
        }
    }
    return mailboxes;
}

} // namespace calvetta::mail::gmime
