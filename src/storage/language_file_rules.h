// The rules of the language files that their maker (calvetta_textgen) and their reader share: how a
// text is kept on one line, which web hosts a text may name, and what counts as a placeholder. Both
// sides include this one header, so a text that the build accepts reads back as it was written.
#pragma once

#include <algorithm>
#include <optional>
#include <string_view>

#include <QString>
#include <QStringList>
#include <QStringView>

namespace calvetta::storage::language_file {

// A text may name web addresses only on these hosts; an address anywhere else means the file was
// tampered with, and the reader shows the damaged-file text in its place.
struct AllowedHost
{
    const char* name;
    const char* why;
};
inline constexpr AllowedHost kAllowedHosts[] = {
    {"calvetta.org", "the system's web site"},
    {"brenik.net", "the system's second web host: downloads and updates"},
    {"example.com", "the host of the sample addresses in the texts"},
    {"duckduckgo.com", "the search engine that help links use"},
};

// What makes a line look as if it names a web address.
inline constexpr const char* kAddressMarks[] = {"www.", "http://", "https://", ".com"};

// True when the line seems to name a web address and names none of the allowed hosts.
inline bool NamesForeignAddress(QStringView line)
{
    bool looksLikeAddress = false;
    for (const char* mark : kAddressMarks)
        looksLikeAddress = looksLikeAddress || line.contains(QLatin1String(mark));
    if (!looksLikeAddress)
        return false;
    for (const AllowedHost& host : kAllowedHosts)
        if (line.contains(QLatin1String(host.name)))
            return false;
    return true;
}

// A text is kept on one line: line breaks, quotes and backslashes are written as \n, \" and \\.
inline QString Escape(QString text)
{
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return text;
}

// The reader replaces \n first, then \", then \\, each over the whole line. Files in the field were
// written for that order, so it stays. The one text it cannot carry is a backslash before the letter
// n; a table cannot hold one (its \n is always a line break), and the generator checks all the same.
inline QString Unescape(QString line)
{
    line.replace(QLatin1String("\\n"), QLatin1String("\n"));
    line.replace(QLatin1String("\\\""), QLatin1String("\""));
    line.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    return line;
}

inline bool SurvivesEscaping(const QString& text)
{
    return Unescape(Escape(text)) == text;
}

// A wider field is never useful in a text, and a damaged file must not make us allocate gigabytes.
inline constexpr int kWidestField = 512;

// One printf-style placeholder: %[flags][width][.precision][length]conversion.
struct Placeholder
{
    qsizetype length = 0; // from the '%' to the conversion character, both included
    bool leftAlign = false, zeroPad = false, plusSign = false, blankSign = false, alternate = false;
    int width = 0;
    int precision = -1; // -1: none given
    char16_t conversion = 0;
};

// The conversions a text may use; every argument is text, so these only decide how it is laid out.
inline constexpr std::u16string_view kConversions = u"sScCdiuxX";
// Length modifiers mean nothing for text arguments but are accepted, as old texts carry them.
inline constexpr const char* kLengthModifiers[] = {"I64", "I32", "hh", "ll", "h", "l",
                                                   "w",   "z",   "j",  "t",  "I"};

// Reads the placeholder at the start of `text`, which begins with '%'. Nothing for "%%", for a
// conversion we do not know ("%n", "%p", "%*d") and for a '%' at the end: those are not placeholders.
inline std::optional<Placeholder> ReadPlaceholder(QStringView text)
{
    Placeholder p;
    qsizetype at = 1;
    const auto here = [&] { return at < text.size() ? text[at].unicode() : u'\0'; };
    for (;; ++at) {
        const char16_t c = here();
        if (c == u'-')
            p.leftAlign = true;
        else if (c == u'0')
            p.zeroPad = true;
        else if (c == u'+')
            p.plusSign = true;
        else if (c == u' ')
            p.blankSign = true;
        else if (c == u'#')
            p.alternate = true;
        else
            break;
    }
    for (; here() >= u'0' && here() <= u'9'; ++at)
        p.width = std::min(p.width * 10 + (here() - u'0'), kWidestField);
    if (here() == u'.') {
        p.precision = 0;
        for (++at; here() >= u'0' && here() <= u'9'; ++at)
            p.precision = std::min(p.precision * 10 + (here() - u'0'), kWidestField);
    }
    for (const char* modifier : kLengthModifiers)
        if (const QLatin1String written(modifier); text.mid(at).startsWith(written)) {
            at += written.size();
            break;
        }
    const char16_t conversion = here();
    if (conversion == u'\0' || kConversions.find(conversion) == std::u16string_view::npos)
        return std::nullopt;
    p.conversion = conversion;
    p.length = at + 1;
    return p;
}

// The placeholders of a text as written, in order ("%%" is a percent sign, not a placeholder).
inline QStringList Placeholders(QStringView text)
{
    QStringList found;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] != QLatin1Char('%'))
            continue;
        if (text.mid(at).startsWith(QLatin1String("%%"))) {
            ++at;
            continue;
        }
        if (const auto placeholder = ReadPlaceholder(text.mid(at))) {
            found << text.mid(at, placeholder->length).toString();
            at += placeholder->length - 1;
        }
    }
    return found;
}

} // namespace calvetta::storage::language_file
