#include "mail/kit/kit_email.h"

#include "mail/kit/gmime_support.h"
#include "mail/kit/mime_bounds.h"
#include "platform/text_file.h"

#include <QFile>

namespace calvetta::mail {
namespace {

const QString kUidlField = QStringLiteral("X-UIDL");
const QString kFromField = QStringLiteral("From");
const QString kToField = QStringLiteral("To");
const QString kAttachedMessageType = QStringLiteral("message/rfc822");

// What a header read by a person shows: an address in angle brackets, or a value holding an '@'.
QString AddressOfText(const QString& value)
{
    const qsizetype open = value.indexOf(QLatin1Char('<'));
    const qsizetype close = value.indexOf(QLatin1Char('>'), open + 1);
    if (open >= 0 && close > open)
        return value.mid(open + 1, close - open - 1).trimmed();
    return value.contains(QLatin1Char('@')) ? value.trimmed() : QString();
}

// Where the address of "phrase <address>" begins: the first "<" outside the phrase's quotes, or -1.
qsizetype AddressBracket(const QByteArray& value)
{
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (quoted && value[i] == '\\')
            ++i;
        else if (value[i] == '"')
            quoted = !quoted;
        else if (!quoted && value[i] == '<')
            return i;
    }
    return -1;
}

} // namespace

struct KitEmail::Parsed
{
    gmime::Ptr<GMimeMessage> message; // null when an edit left a source that does not parse
    KitPart root;
};

KitEmail::KitEmail() = default;
KitEmail::~KitEmail() = default;
KitEmail::KitEmail(KitEmail&&) noexcept = default;
KitEmail& KitEmail::operator=(KitEmail&&) noexcept = default;

KitEmail::KitEmail(const KitEmail& other)
    : m_header(other.m_header), m_rest(other.m_rest), m_uidl(other.m_uidl), m_imapUid(other.m_imapUid),
      m_flags(other.m_flags)
{}

KitEmail& KitEmail::operator=(const KitEmail& other)
{
    if (this != &other)
        *this = KitEmail(other);
    return *this;
}

bool KitEmail::SetFromMimeText(const QByteArray& source)
{
    return Load(source, true);
}

bool KitEmail::SetFromComposedText(const QByteArray& source)
{
    return Load(source, false);
}

bool KitEmail::Load(const QByteArray& source, bool parseNow)
{
    m_header.reset();
    m_rest.clear();
    m_parsed.reset();
    if (CheckMimeBounds(source) != MimeVerdict::Safe)
        return false;
    QByteArray rest;
    KitHeaderBlock header = KitHeaderBlock::Parse(source, &rest);
    if (header.FieldNames().isEmpty())
        return false; // GMime makes an empty message of a body alone; that is no mail
    if (parseNow) {
        auto message = gmime::ParseMessage(source);
        if (!message)
            return false;
        m_parsed = std::make_unique<Parsed>();
        m_parsed->root = KitPart::OfObject(message.get());
        m_parsed->message = std::move(message);
    }
    m_header = std::move(header);
    m_rest = std::move(rest);
    // A mailbox client may name the message before it has its source.
    if (!m_uidl.isEmpty())
        AddHeaderField(kUidlField, m_uidl);
    return true;
}

bool KitEmail::SetFromReceivedText(const QByteArray& source)
{
    if (SetFromMimeText(source))
        return true;
    QByteArray rest;
    KitHeaderBlock header = KitHeaderBlock::Parse(source, &rest);
    if (header.FieldNames().isEmpty())
        return false;
    m_header = std::move(header);
    m_rest = std::move(rest);
    // The tree stays empty: Tree() parses nothing that the bounds refuse, and GMime gave up on the rest.
    m_parsed = std::make_unique<Parsed>();
    m_parsed->root = KitPart::OfObject(nullptr);
    if (!m_uidl.isEmpty())
        AddHeaderField(kUidlField, m_uidl);
    return true;
}

bool KitEmail::LoadEml(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        SetFromMimeText({});
        return false;
    }
    return SetFromMimeText(file.readAll());
}

bool KitEmail::SaveEml(const QString& path) const
{
    return !IsEmpty() && WriteFileAtomically(path, GetMime());
}

QByteArray KitEmail::GetMime() const
{
    return m_header ? m_header->Bytes() + m_rest : QByteArray();
}

bool KitEmail::IsEmpty() const
{
    return !m_header;
}

const KitEmail::Parsed* KitEmail::Tree() const
{
    if (!m_header)
        return nullptr;
    if (!m_parsed) {
        // Edits only ever change the header, but the check runs again: a value set by a caller is
        // outside input as much as the source was.
        m_parsed = std::make_unique<Parsed>();
        const QByteArray source = GetMime();
        if (CheckMimeBounds(source) == MimeVerdict::Safe)
            m_parsed->message = gmime::ParseMessage(source);
        m_parsed->root = KitPart::OfObject(m_parsed->message.get());
    }
    return m_parsed.get();
}

void KitEmail::Edited()
{
    m_parsed.reset();
}

void KitEmail::SetUidl(const QString& uidl)
{
    m_uidl = uidl;
    if (m_header)
        AddHeaderField(kUidlField, uidl);
}

QString KitEmail::Header(const QString& name) const
{
    return m_header ? m_header->Field(name) : QString();
}

bool KitEmail::HasHeaderValue(const QString& name, const QString& value) const
{
    return m_header && m_header->HasFieldValue(name, value);
}

QStringList KitEmail::HeaderFieldNames() const
{
    return m_header ? m_header->FieldNames() : QStringList();
}

QString KitEmail::Subject() const
{
    return Header(QStringLiteral("Subject"));
}

QString KitEmail::From() const
{
    return Header(kFromField);
}

QString KitEmail::FromName() const
{
    if (!m_header)
        return {};
    const auto mailboxes = gmime::ParseMailboxes(m_header->RawValue(kFromField));
    return mailboxes.empty() ? QString() : mailboxes.front().name;
}

QString KitEmail::FromAddress() const
{
    if (!m_header)
        return {};
    const auto mailboxes = gmime::ParseMailboxes(m_header->RawValue(kFromField));
    return mailboxes.empty() ? AddressOfText(From()) : mailboxes.front().address;
}

QString KitEmail::DateText() const
{
    return Header(QStringLiteral("Date"));
}

QString KitEmail::GetTo(int index) const
{
    if (!m_header || index < 0)
        return {};
    for (const QByteArray& value : m_header->RawValues(kToField)) {
        const auto mailboxes = gmime::ParseMailboxes(value);
        if (index < static_cast<int>(mailboxes.size()))
            return mailboxes[index].address;
        index -= static_cast<int>(mailboxes.size());
    }
    return {};
}

void KitEmail::SetField(const QString& name, const QByteArray& encodedValue)
{
    m_header->SetField(name.toLatin1(), encodedValue);
    Edited();
}

void KitEmail::AddHeaderField(const QString& name, const QString& value)
{
    const QByteArray fieldName = name.trimmed().toUtf8();
    if (!m_header || !IsValidFieldName(fieldName))
        return;
    const QString clean = WithoutLineBreaks(value).trimmed();
    SetField(name.trimmed(),
             IsAddressFieldName(fieldName) ? gmime::EncodeAddressField(clean) : gmime::EncodeText(clean));
}

void KitEmail::RemoveHeaderField(const QString& name)
{
    if (!m_header)
        return;
    m_header->RemoveFields(name);
    Edited();
}

void KitEmail::RemoveNonMimeFields()
{
    for (const QString& name : HeaderFieldNames()) {
        const QString upper = name.toUpper();
        if (!upper.contains(QLatin1String("MIME-")) && !upper.contains(QLatin1String("CONTENT-")))
            RemoveHeaderField(name);
    }
}

void KitEmail::AddTo(const QString& name, const QString& address)
{
    if (!m_header)
        return;
    QByteArray recipients;
    for (const QByteArray& value : m_header->RawValues(kToField)) {
        if (!value.isEmpty())
            recipients += value + ", ";
    }
    recipients += gmime::FormatMailbox(WithoutLineBreaks(name), WithoutLineBreaks(address));
    SetField(kToField, recipients);
}

void KitEmail::SetFromName(const QString& name)
{
    if (!m_header)
        return;
    SetField(kFromField, gmime::FormatMailbox(WithoutLineBreaks(name), FromAddress()));
}

void KitEmail::SetFromAddress(const QString& address)
{
    if (!m_header)
        return;
    const QString cleanAddress = WithoutLineBreaks(address).trimmed();
    // The display name stays in the form it was written in, encoded words and quotes included.
    const QByteArray raw = m_header->RawValue(kFromField);
    const qsizetype open = AddressBracket(raw);
    const QByteArray phrase = open > 0 ? raw.left(open).trimmed() : QByteArray();
    if (!phrase.isEmpty())
        SetField(kFromField, phrase + " <" + cleanAddress.toUtf8() + '>');
    else
        SetField(kFromField, gmime::FormatMailbox(FromName(), cleanAddress));
}

void KitEmail::SetReplyTo(const QString& rawValue)
{
    AddHeaderField(QStringLiteral("Reply-To"), rawValue);
}

void KitEmail::SetSubject(const QString& subject)
{
    AddHeaderField(QStringLiteral("Subject"), subject);
}

void KitEmail::SetDate(const QString& dateText)
{
    AddHeaderField(QStringLiteral("Date"), dateText);
}

KitPart KitEmail::Root() const
{
    const Parsed* tree = Tree();
    return tree ? tree->root : KitPart();
}

QString KitEmail::Body() const
{
    return Root().MainBody();
}

std::unique_ptr<KitEmail> KitEmail::FirstAttachedMessage() const
{
    return Root().FindFirst(kAttachedMessageType).AttachedMessage();
}

std::unique_ptr<KitEmail> KitEmailBundle::GetEmail(int index) const
{
    if (index < 0 || index >= MessageCount())
        return nullptr;
    return std::make_unique<KitEmail>(m_emails[index]);
}

} // namespace calvetta::mail
