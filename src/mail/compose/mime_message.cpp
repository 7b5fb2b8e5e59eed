// The message of the MIME builder: its header block, its tree of parts and the writing of the file.
#include "mail/compose/mail_text.h"
#include "mail/compose/mime_builder.h"
#include "platform/clock.h"
#include "platform/text_file.h"

#include <algorithm>

namespace calvetta::mail {

namespace {

// Without the full stop, as the main part of a mixed message has always said it.
constexpr char kMultipartPreamble[] = "This is a multi-part message in MIME format";
constexpr char kHexDigits[] = "0123456789ABCDEF";

QString U(const char* text)
{
    return QString::fromLatin1(text);
}

} // namespace

CSMTPMessage::CSMTPMessage() = default;
CSMTPMessage::~CSMTPMessage() = default;

int CSMTPMessage::AddRecipient(const CSMTPAddress& address, RecipientList list)
{
    const int index = static_cast<int>(list);
    if (index < 0 || index > 2)
        return -1;
    m_recipients[index].push_back(address);
    return int(m_recipients[index].size()) - 1;
}

int CSMTPMessage::GetRecipientCount(RecipientList list) const
{
    const int index = static_cast<int>(list);
    return index < 0 || index > 2 ? 0 : int(m_recipients[index].size());
}

void CSMTPMessage::SetBodyText(const QString& text)
{
    if (!m_multipart) {
        m_main.SetText(text);
        return;
    }
    if (CSMTPBodyPart* plain = m_main.FindChild(U("text/plain"))) {
        plain->SetText(text);
        return;
    }
    m_main.SetPreamble(U(kMultipartPreamble));
    m_main.SetContentType(U("multipart/mixed"));
    CSMTPBodyPart plain;
    plain.SetCharset(m_main.GetCharset());
    plain.SetText(text);
    plain.SetQuotedPrintable(true);
    m_main.AddChild(plain);
}

QString CSMTPMessage::GetBodyText() const
{
    if (!m_multipart)
        return m_main.GetText();
    for (int i = 0; i < m_main.GetChildCount(); ++i)
        if (m_main.GetChild(i).GetContentType() == U("text/plain"))
            return m_main.GetChild(i).GetText();
    return {};
}

void CSMTPMessage::SetMultipart(bool on)
{
    if (on == m_multipart)
        return;
    m_multipart = on;
    while (m_main.GetChildCount() > 0)
        m_main.RemoveChild(m_main.GetChildCount() - 1);
    if (!on)
        return;
    const QString kept = m_main.GetText();
    m_main.SetPreamble(U(kMultipartPreamble));
    m_main.SetContentType(U("multipart/mixed"));
    if (!kept.isEmpty())
        SetBodyText(kept);
}

void CSMTPMessage::AddBodyPart(const CSMTPBodyPart& part)
{
    SetMultipart(true);
    m_main.AddChild(part);
}

QString CSMTPMessage::EncodeHeaderWords(const QString& text) const
{
    const QString line = OneLine(text);
    const QByteArray bytes = line.toUtf8();
    if (std::none_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) > 0x7F; }))
        return line;
    // One word over the whole text, as the message files have always carried it; the standard form made
    // on sending splits it into words of legal length.
    QString word = U("=?") + OneLine(GetCharset()) + U("?q?");
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == ' ') {
            word += QLatin1Char('_');
        } else if (b > 0x7F || b == '=' || b == '?' || b == '_') {
            word += QLatin1Char('=');
            word += QLatin1Char(kHexDigits[b >> 4]);
            word += QLatin1Char(kHexDigits[b & 0xF]);
        } else {
            word += QLatin1Char(ch);
        }
    }
    return word + U("?=");
}

QString CSMTPMessage::EncodeHeaderText(const QString& text) const
{
    return EncodeHeaderWords(HtmlToUtf8Text(text));
}

QString CSMTPMessage::HtmlToText(const QString& html)
{
    return HtmlToPlainText(html);
}

QByteArray CSMTPMessage::GetHeader() const
{
    QStringList to;
    for (const CSMTPAddress& recipient : m_recipients[static_cast<int>(RecipientList::To)]) {
        const QString name = OneLine(recipient.name).remove(QLatin1Char('"')).trimmed();
        to << QuotedText(EncodeHeaderWords(name)) + U(" <") + OneLine(recipient.address) + U(">");
    }
    const QString from =
        QuotedText(EncodeHeaderWords(m_sender.name)) + U(" <") + OneLine(m_sender.address) + U(">");

    QString header = U("From: ") + from + U("\r\nTo: ") + to.join(QLatin1Char(',')) + U("\r\n");
    header += U("Subject: ") + EncodeHeaderWords(m_subject) + U("\r\n");
    header += U("Date: ") + EncodeHeaderWords(DateText(Clock::Now())) + U("\r\n");
    header += U("X-Mailer: ") + EncodeHeaderWords(m_mailer) + U("\r\n");

    const QString type = OneLine(m_main.GetContentType());
    if (m_multipart) {
        if (m_main.GetQuotedPrintable())
            header += U("Content-Transfer-Encoding: quoted-printable\r\n");
        if (m_main.GetChildCount() > 0)
            header += U("MIME-Version: 1.0\r\nContent-Type: ") + type + U(";\r\n\tboundary=\"") +
                      m_main.GetBoundary() + U("\"\r\n");
        else
            header += U("MIME-Version: 1.0\r\nContent-Type: ") + type + U("\r\n");
    } else {
        header +=
            U("Content-Type: ") + type + U(";\r\n\tcharset=\"") + OneLine(m_main.GetCharset()) + U("\"\r\n");
    }
    if (!m_replyTo.address.isEmpty())
        header += U("Reply-To: ") + OneLine(m_replyTo.GetText()) + U("\r\n");
    for (const QString& line : m_extraLines)
        header += OneLine(line) + U("\r\n");
    return header.toUtf8();
}

std::optional<QByteArray> CSMTPMessage::GetMessage()
{
    m_error.clear();
    QByteArray out = GetHeader() + "\r\n";
    if (m_main.GetChildCount() > 0 || m_multipart) {
        if (!WritePart(m_main, true, out))
            return std::nullopt;
        return out;
    }
    // A single part is written as its text stands: a caller that wants it encoded encodes it itself
    // and adds the field.
    return out + m_main.GetText().toUtf8();
}

bool CSMTPMessage::WritePart(const CSMTPBodyPart& part, bool top, QByteArray& out)
{
    if (!top)
        out += part.GetPartHeader();
    const std::optional<QByteArray> body = part.GetPartBody();
    if (!body) {
        m_error = U("Cannot read file: ") + part.GetFilePath();
        return false;
    }
    out += *body;
    for (int i = 0; i < part.GetChildCount(); ++i)
        if (!WritePart(part.GetChild(i), false, out))
            return false;
    if (part.GetChildCount() > 0)
        out += part.GetPartFooter();
    return true;
}

bool CSMTPMessage::WriteMessage(const QString& path)
{
    const std::optional<QByteArray> message = GetMessage();
    if (!message)
        return false;
    if (!WriteFileAtomically(path, *message)) {
        m_error = U("Cannot write file: ") + path;
        return false;
    }
    return true;
}

} // namespace calvetta::mail
