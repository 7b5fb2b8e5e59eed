// The page is the administrator's own work: what the form does not replace is written back as it was,
// only re-encoded.
#include "gui/webform/page_rewrite.h"

#include "html/file_helpers.h"
#include "html/page_reader.h"
#include "platform/text_file.h"

#include <QFile>
#include <QRegularExpression>

namespace calvetta::gui {

namespace {

// The kinds of placeholder, in the order they are looked for.
const char* const kPlaceholders[] = {"&quot;HTML-WEBFORM&quot;", "\"TAVO-WEBFORM\"", "TAVO-WEBFORM"};
const char* const kTitlePlaceholders[] = {"<title>TAVO-WEBFORM</title>", "<TITLE>TAVO-WEBFORM</TITLE>",
                                          "<Title>TAVO-WEBFORM</Title>"};

// Where the head ends in the decoded text: as the decoder has it, at the first body tag, else at the
// head's end tag; the whole text when it has neither. Only tags count, so an address such as
// "/css/header.css" ends nothing.
qsizetype HeadEnd(const QString& text)
{
    constexpr auto kAnyCase = QRegularExpression::CaseInsensitiveOption;
    static const QRegularExpression body(QStringLiteral("<\\s*body\\b"), kAnyCase);
    static const QRegularExpression headEnd(QStringLiteral("<\\s*/\\s*head\\b"), kAnyCase);
    for (const QRegularExpression* end : {&body, &headEnd})
        if (const QRegularExpressionMatch match = end->match(text); match.hasMatch())
            return match.capturedStart();
    return text.size();
}

// Rewrites the value of `attribute` in every tag of the head that `tag` matches. Only tags are
// touched: a script in the head that speaks of a charset stays as it was.
void RewriteInTags(QString& head, const QRegularExpression& tag, const QRegularExpression& attribute)
{
    QString result;
    qsizetype copied = 0;
    for (QRegularExpressionMatchIterator tags = tag.globalMatch(head); tags.hasNext();) {
        const QRegularExpressionMatch match = tags.next();
        result += QStringView(head).mid(copied, match.capturedStart() - copied);
        result += match.captured().replace(attribute, QStringLiteral("\\1\\2utf-8"));
        copied = match.capturedEnd();
    }
    result += QStringView(head).mid(copied);
    head = result;
}

// Every declaration of the head, whatever its spelling, blanks and quotes and whatever name it gives,
// and the encoding of an XML prolog: the page is written in UTF-8, so a browser must read it as that.
void DeclareUtf8(QString& text)
{
    constexpr auto kAnyCase = QRegularExpression::CaseInsensitiveOption;
    static const QRegularExpression meta(QStringLiteral("<\\s*meta\\b[^>]*>"), kAnyCase);
    static const QRegularExpression charset(QStringLiteral("(charset\\s*=\\s*)([\"']?)[A-Za-z0-9_.:-]+"),
                                            kAnyCase);
    static const QRegularExpression prolog(QStringLiteral("<\\?xml\\b[^>]*>"), kAnyCase);
    static const QRegularExpression encoding(QStringLiteral("(encoding\\s*=\\s*)([\"'])[A-Za-z0-9_.:-]+"),
                                             kAnyCase);
    const qsizetype headEnd = HeadEnd(text);
    QString head = text.left(headEnd);
    RewriteInTags(head, meta, charset);
    RewriteInTags(head, prolog, encoding);
    text = head + text.mid(headEnd);
}

} // namespace

QString DecodeFormPage(QByteArrayView bytes)
{
    static constexpr QByteArrayView kUtf8Mark("\xEF\xBB\xBF");
    QString text = html::DecodeHtmlPageIntact(bytes).text;
    // A page without a head: UTF-16 shows itself by its mark or its zero bytes; a UTF-8 mark keeps its
    // place, and bytes after it that are not UTF-8 are read as the system's text would be, never lost.
    if (text.isEmpty() && bytes.startsWith(kUtf8Mark))
        text = QChar(QChar::ByteOrderMark) + html::DecodeAsSystemText(bytes.sliced(kUtf8Mark.size()));
    else if (text.isEmpty())
        text = html::DecodeUnicodeText(bytes.toByteArray());
    // Line ends are joined only now: in UTF-16 bytes a CR LF pair may straddle two characters.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    DeclareUtf8(text);
    return text;
}

std::optional<QString> ReadFormPage(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return DecodeFormPage(file.readAll());
}

PageCheck CheckFormPage(const QString& path)
{
    const std::optional<QString> page = ReadFormPage(path);
    if (!page)
        return PageCheck::Unreadable;
    return HoldsPlaceholder(*page) ? PageCheck::Accepted : PageCheck::NoPlaceholder;
}

bool HoldsPlaceholder(const QString& page)
{
    return InsertForm(page, {}).has_value();
}

std::optional<QString> InsertForm(const QString& page, const QString& block)
{
    QString text = page;
    for (const char* title : kTitlePlaceholders)
        text.replace(QLatin1String(title), QStringLiteral("<title>TAVOWEBFORM</title>"));
    for (const char* placeholder : kPlaceholders)
        if (text.contains(QLatin1String(placeholder)))
            return text.replace(QLatin1String(placeholder), block);
    return std::nullopt;
}

bool WriteWebFile(const QString& path, const QString& text)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
    // The page and the script are for a web server to read, not private files of ours.
    return WriteFileAtomically(path, lines.toUtf8(), NewFileAccess::Umask);
}

} // namespace calvetta::gui
