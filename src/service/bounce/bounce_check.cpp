// The record of one classification: the fields prepared from the message before the cascade, and
// the address work after it.
#include "service/bounce/bounce_check.h"

#include "mail/kit/kit_email.h"
#include "mail/kit/mail_header.h"
#include "service/bounce/byte_text.h"

namespace calvetta::service::bounce {
namespace {

using mail::KitEmail;
using mail::KitPart;

// Marks that spam filters put into subjects; each is taken out once, in this order, so that the
// subject checks see the subject as it was sent.
constexpr std::string_view kSpamMarkers[] = {"Possible Spam :", "SPAM-LOW:", "SPAM >"};

// Past this length an address that names the server's storage is a server's internal path.
constexpr qsizetype kStoragePathLength = 300;

bool IsType(const QString& type, const char* expected)
{
    return type.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

QByteArray Utf8(const QString& text)
{
    return text.toUtf8();
}

} // namespace

BounceKind BounceCheck::checkEmail(const KitEmail& email, QByteArray& bounceAddress, QByteArray& reportText)
{
    bounceAddress.clear();
    reportText.clear();
    prepareFields(email);
    BounceKind kind = checkEmailInner(email);
    cleanBounceAddress();

    // The fallbacks below are taken as they stand: they are not cleaned.
    if (kind != BounceKind::NotBounce) {
        if (bounceAddr.isEmpty() && IsType(email.Root().ContentType(), "multipart/report"))
            FillAddressFromReport(email);
        if (bounceAddr.isEmpty())
            bounceAddr = Utf8(email.Header(QStringLiteral("X-Env-Sender")));
        if ((kind == BounceKind::AutoReply || kind == BounceKind::Soft) && bounceAddr.isEmpty())
            bounceAddr = fromAddr;
        if (kind == BounceKind::Suspected) {
            if (const QByteArray from = Utf8(email.Header(QStringLiteral("X-Autoreply-From")));
                !from.isEmpty()) {
                bounceAddr = from;
                kind = BounceKind::AutoReply;
            }
        }
    } else if (bounceData.Contains("I am out of the office") ||
               bounceData.Contains("I will be out of the office")) {
        kind = BounceKind::AutoReply;
        bounceAddr += fromAddr;
    }

    reportText = bounceData.Bytes();
    bounceAddress += bounceAddr;
    return kind;
}

// The To field of the returned message's headers, when the report carries them as a part.
void BounceCheck::FillAddressFromReport(const KitEmail& email)
{
    const KitPart root = email.Root();
    for (int i = 0; i < root.SubPartCount(); ++i) {
        const KitPart part = root.SubPart(i);
        if (!part.ContentType().contains(QLatin1String("text/rfc822-headers"), Qt::CaseInsensitive))
            continue;
        bounceAddr = Utf8(mail::KitHeaderBlock::Parse(Utf8(part.BodyText())).Field(QStringLiteral("To")));
        if (const qsizetype open = bounceAddr.indexOf('<'); open >= 0) {
            const qsizetype close = bounceAddr.indexOf('>', open + 1);
            bounceAddr = bounceAddr.mid(open + 1, close < 0 ? -1 : close - open - 1);
        }
        return;
    }
}

void BounceCheck::prepareFields(const KitEmail& email)
{
    bounceAddr.clear();
    QByteArray decoded = Utf8(email.Subject());
    for (const std::string_view marker : kSpamMarkers)
        decoded = WithoutFirst(decoded, View(marker));
    subject = ScannedText(Trimmed(decoded));
    subjectText = QString::fromUtf8(subject.Bytes());
    subjectLetters = FoldedLetters(subject.Bytes());
    fromAddr = WithoutBytes(Utf8(email.FromAddress()), "\r\n");
    fromName = Utf8(email.FromName());
    buildBounceData(email);
    isReport = isMultipartReport(email);
}

void BounceCheck::buildBounceData(const KitEmail& email)
{
    const KitPart root = email.Root();
    const QString type = root.ContentType();
    const KitPart source = root.SubPartCount() > 0 ? root.SubPart(0) : root;
    QByteArray data = Utf8(source.BodyText());

    // The second part of a report is its machine-readable half; that of a mixed message is the
    // returned message or its text.
    const KitPart second = root.SubPart(1);
    if (IsType(type, "multipart/report")) {
        const QByteArray content = Utf8(second.BodyText());
        if (!content.isEmpty() && content != data)
            data += "\r\n" + content;
    } else if ((IsType(type, "multipart/mixed") || IsType(type, "multipart/x-mixed-replace")) &&
               !second.IsNull()) {
        const QString secondType = second.ContentType();
        const bool attached = secondType.contains(QLatin1String("rfc822"), Qt::CaseInsensitive);
        const QByteArray content =
            attached || secondType == QLatin1String("text/plain") ? Utf8(second.BodyText()) : QByteArray();
        // An attached message in base64 says nothing readable; the message's own text does.
        if (!content.isEmpty() && attached && ContainsNoCase(content, "Content-Transfer-Encoding: base64"))
            data += PlainTextBody(email).Bytes();
        else if (!content.isEmpty() && content != data)
            data += "\r\n" + content;
    }

    if (data.isEmpty())
        data = Utf8(root.FindFirst(QStringLiteral("message/delivery-status")).BodyText());
    if (data.isEmpty())
        data = PlainTextBody(email).Bytes();
    SetBounceData(ScannedText(std::move(data)));
}

bool BounceCheck::isMultipartReport(const KitEmail& email)
{
    const KitPart root = email.Root();
    const QString type = root.ContentType();
    return type == QLatin1String("multipart/report") ||
           (type == QLatin1String("multipart/mixed") &&
            root.SubPart(0).ContentType() == QLatin1String("multipart/report"));
}

void BounceCheck::cleanBounceAddress()
{
    if (bounceAddr.size() > kStoragePathLength && bounceAddr.contains("vFileStorage"))
        bounceAddr.clear();
    if (bounceAddr.startsWith('<'))
        bounceAddr = WithoutBytes(bounceAddr, "<>");
    if (!bounceAddr.isEmpty()) {
        bounceAddr = WithUtf7Undone(std::move(bounceAddr));
        if (bounceAddr.startsWith('@'))
            bounceAddr.remove(0, 1);
    }
}

bool BounceCheck::FieldMatches(RuleField field, RuleMatch match, std::string_view phrase) const
{
    const ScannedText* scanned = field == RuleField::Subject      ? &subject
                                 : field == RuleField::BounceData ? &bounceData
                                                                  : nullptr;
    const QByteArray* bytes = scanned                        ? &scanned->Bytes()
                              : field == RuleField::FromName ? &fromName
                              : field == RuleField::FromAddr ? &fromAddr
                                                             : nullptr;
    if (!bytes)
        return false;
    switch (match) {
    case RuleMatch::BeginsWith:
        return bytes->startsWith(View(phrase));
    case RuleMatch::BeginsWithNoCase:
        return StartsWithNoCase(*bytes, View(phrase));
    case RuleMatch::Contains:
        return scanned ? scanned->Contains(phrase) : bytes->contains(View(phrase));
    case RuleMatch::ContainsNoCase:
        return scanned ? scanned->ContainsNoCase(phrase) : ContainsNoCase(*bytes, View(phrase));
    }
    return false;
}

void BounceCheck::AddressFromSenderWhenEmpty()
{
    if (bounceAddr.isEmpty())
        bounceAddr = fromAddr;
}

void BounceCheck::SetBounceData(ScannedText text)
{
    bounceData = std::move(text);
    m_bodyVerdict.reset();
}

const ScannedText& BounceCheck::PlainTextBody(const KitEmail& email)
{
    if (!m_plainTextBody)
        m_plainTextBody = ScannedText(Utf8(email.Root().PlainTextBody()));
    return *m_plainTextBody;
}

const ScannedText& BounceCheck::MainBody(const KitEmail& email)
{
    if (!m_mainBody)
        m_mainBody = ScannedText(Utf8(email.Body()));
    return *m_mainBody;
}

// The subject as sent, only trimmed: the auto-reply test reads it without the spam markers taken out.
const ScannedText& BounceCheck::TrimmedSubject(const KitEmail& email)
{
    if (!m_trimmedSubject)
        m_trimmedSubject = ScannedText(Trimmed(Utf8(email.Subject())));
    return *m_trimmedSubject;
}

} // namespace calvetta::service::bounce
