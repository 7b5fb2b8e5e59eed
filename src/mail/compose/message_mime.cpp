#include "mail/compose/message_mime.h"

#include "mail/compose/mail_text.h"
#include "mail/compose/mime_builder.h"
#include "storage/list_record.h"
#include "storage/message_file.h"

#include <QFileInfo>

namespace calvetta::mail {

namespace {

constexpr char kUtf8[] = "utf-8";
constexpr char kEmailPlaceholder[] = "<[EMAIL]>";
constexpr char kNotLegibleText[] =
    "This message is in MIME format. Since your mail reader does not understand this format, some or all of "
    "this message may not be legible.";
constexpr char kMultipartText[] = "This is a multi-part message in MIME format.";

QString U(const char* text)
{
    return QString::fromLatin1(text);
}

// Message texts reach the builder as their UTF-8 form, HTML cut down to its document.
QString Prepared(const QString& text)
{
    return HtmlToUtf8Text(text);
}

QString WithoutTrailingSpace(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return text.left(end);
}

CSMTPBodyPart TextPart(const QString& text, const QString& type)
{
    CSMTPBodyPart part;
    part.SetText(text);
    part.SetContentType(type);
    part.SetCharset(U(kUtf8));
    part.SetQuotedPrintable(true);
    return part;
}

CSMTPBodyPart Container(const QString& type)
{
    CSMTPBodyPart part;
    part.SetContentType(type);
    part.SetQuotedPrintable(false);
    return part;
}

// The part that carries a file, or nullopt when the file is not there.
std::optional<CSMTPBodyPart> FilePart(const CSMTPMessage& message, const QString& path)
{
    CSMTPBodyPart part;
    if (!part.SetContentTypeFromFile(path))
        return std::nullopt;
    part.SetName(message.EncodeHeaderText(QFileInfo(path).fileName()));
    return part;
}

} // namespace

ComposeOutcome ComposeMimeFile(storage::CTmsgMessage& record, const storage::CListRecord& list,
                               const QString& recipient, const QString& path)
{
    const QString html = Prepared(WithoutTrailingSpace(record.m_strHtml));
    QString text = WithoutTrailingSpace(record.m_strText);

    CSMTPMessage message;
    message.SetCharset(U(kUtf8));
    message.SetSender({Prepared(list.main.friendlyName), Prepared(list.main.address)});
    message.SetSubject(Prepared(record.m_strSubject));
    message.AddRecipient(
        {Prepared(QString(record.m_strToForm).remove(U(kEmailPlaceholder))), Prepared(recipient)});

    if (text.isEmpty() && !html.isEmpty()) {
        text = CSMTPMessage::HtmlToText(html);
        record.m_strText = text;
    }
    text = Prepared(text);

    if (!html.isEmpty()) {
        CSMTPBodyPart alternative = Container(U("multipart/alternative"));
        alternative.AddChild(TextPart(text.isEmpty() ? U(kNotLegibleText) : text, U("text/plain")));
        alternative.AddChild(TextPart(html, U("text/html")));

        CSMTPBodyPart inner = alternative;
        if (!record.m_arrCidPath.isEmpty()) {
            inner = Container(U("multipart/related"));
            inner.AddChild(alternative);
            for (qsizetype i = 0; i < record.m_arrCidPath.size(); ++i) {
                std::optional<CSMTPBodyPart> image = FilePart(message, record.m_arrCidPath[i]);
                if (!image)
                    return {U("Embedded image not found: ") + record.m_arrCidPath[i]};
                image->SetContentId(record.m_arrCidId.value(i));
                image->SetContentType(record.m_arrCidType.value(i));
                inner.AddChild(*image);
            }
        }
        if (record.m_arrFilePath.isEmpty()) {
            message.SetMultipart(true);
            message.MainPart().SetQuotedPrintable(false);
            inner.SetPreamble(U(kMultipartText));
            message.MainPart() = inner;
        } else {
            message.AddBodyPart(inner);
        }
    } else if (!record.m_arrFilePath.isEmpty()) {
        message.SetBodyText(text);
    } else {
        message.SetBodyText(QuotedPrintableEncode(text));
        message.AddHeaderLine(U("Content-Transfer-Encoding: quoted-printable"));
    }
    for (const QString& file : record.m_arrFilePath) {
        std::optional<CSMTPBodyPart> attachment = FilePart(message, file);
        if (!attachment)
            return {U("Attachment not found: ") + file};
        message.AddBodyPart(*attachment);
    }

    // The list's own form of the charset, for the header words and a single part; the text parts of a
    // multipart keep "utf-8".
    message.SetCharset(list.smtp.charset.isEmpty() ? U(kUtf8) : list.smtp.charset);
    if (record.m_strUnsubscribe == QLatin1String(storage::kUnsubscribeSwitch))
        message.AddHeaderLine(ListUnsubscribeField(list.main.address, list.removeKeyword, recipient));
    if (!message.WriteMessage(path))
        return {message.ErrorText()};
    return {};
}

} // namespace calvetta::mail
