// One recipient's message of a mailing: the header block of its own, then the mailing's MIME fields and
// its body with the placeholders filled in.
#include "service/mailing/job_message.h"

#include "mail/compose/mail_session.h"
#include "mail/compose/mail_text.h"
#include "mail/compose/message_stamp.h"
#include "mail/compose/mime_builder.h"
#include "mail/compose/pickup_file.h"
#include "platform/clock.h"
#include "platform/database/connection.h"
#include "platform/text_file.h"
#include "service/host/placeholder_values.h"
#include "service/mailing/message_file_delivery.h"
#include "service/mailing/placeholder_windows.h"
#include "service/mailing/text_parts.h"
#include "storage/list_record.h"

#include <QDir>

namespace calvetta::service {

namespace {

const QString kEmailInToForm = QStringLiteral("<[EMAIL]>");
const QString kNoMessageId = QStringLiteral("none");
// The custom fields that the member table has columns for.
constexpr int kMaxCustomFields = 15;
// The mailer line is a place holder of its own: the session's stamp replaces it where it stands.
constexpr char kMailerLine[] = "X-Mailer: TAVO";

bool IsLinked(const storage::CListRecord& list)
{
    return list.ext.kind == 1;
}

// The custom fields whose placeholders are filled in: none when the values do not fit the names.
TextPlaceholders CustomFields(const storage::CListRecord& list, const JobRecipient* recipient)
{
    const QStringList& names = list.ext.fieldNames;
    TextPlaceholders fields;
    if (IsLinked(list)) {
        if (recipient && recipient->values.size() != names.size())
            return {};
        for (qsizetype i = 0; i < names.size(); ++i)
            fields.append({QLatin1Char('[') + names[i] + QLatin1Char(']'),
                           recipient ? StripDecimalZero(recipient->values[i]) : QString()});
        return fields;
    }
    const qsizetype count = std::min<qsizetype>({list.ext.fieldCount, kMaxCustomFields, names.size()});
    if (recipient && recipient->values.size() < list.ext.fieldCount)
        return {};
    for (qsizetype i = 0; i < count; ++i)
        fields.append(
            {QLatin1Char('[') + names[i] + QLatin1Char(']'), recipient ? recipient->values[i] : QString()});
    return fields;
}

// The placeholders of a job text in the order in which they are filled in. Without a recipient: every
// placeholder that a text of the mailing may hold, for locating them.
TextPlaceholders JobPlaceholders(const storage::CListRecord& list, const JobRecipient* recipient,
                                 const QString& uniqueId)
{
    const QString address = recipient ? recipient->address : QString();
    TextPlaceholders placeholders;
    if (IsLinked(list))
        placeholders.append({QLatin1Char('[') + list.ext.emailColumn + QLatin1Char(']'), address});
    placeholders.append({QStringLiteral("[EMAIL]"), address});
    placeholders.append({QStringLiteral("[Email]"), address});
    placeholders.append(ListPlaceholders(list, uniqueId));
    placeholders.append(CustomFields(list, recipient));
    return placeholders;
}

QString Escaped(QString text)
{
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return text.replace(QLatin1Char('"'), QLatin1String("\\\""));
}

} // namespace

QByteArray BodyModeText(const QString& text)
{
    return mail::QuotedPrintableEncode(mail::HtmlToUtf8Text(text)).toLatin1();
}

TextPlaceholders ListPlaceholders(const storage::CListRecord& list, const QString& uniqueId)
{
    return {
        {QStringLiteral("##SUPPORTEMAIL##"), list.main.adminAddress},
        {QStringLiteral("##LISTEMAIL##"), list.main.address},
        {QStringLiteral("##LISTNAME##"), list.main.name},
        {QStringLiteral("##LIST##"), list.main.name},
        {QStringLiteral("##ADDTAG##"), list.subscribeKeyword},
        {QStringLiteral("##SUBSCRIBETAG##"), list.subscribeKeyword},
        {QStringLiteral("##REMOVETAG##"), list.removeKeyword},
        {QStringLiteral("##RID##"), uniqueId},
    };
}

// In a body every value goes in as UTF-8 quoted-printable, the addresses too: an "=" in an address
// would otherwise start an escape. Tokens are sought in the same form.
BodyReplacements BodyModeReplacements(const TextPlaceholders& placeholders)
{
    BodyReplacements replacements;
    replacements.reserve(placeholders.size());
    for (const TextPlaceholder& placeholder : placeholders)
        replacements.push_back({BodyModeText(placeholder.token), BodyModeText(placeholder.value)});
    return replacements;
}

QString FillIn(const QString& text, const TextPlaceholders& placeholders, PersonalizeMode mode)
{
    if (mode == PersonalizeMode::Body) {
        QByteArray bytes = text.toUtf8();
        ApplyReplacements(bytes, BodyModeReplacements(placeholders));
        return QString::fromUtf8(bytes);
    }
    QString filled = text;
    for (const TextPlaceholder& placeholder : placeholders)
        if (!placeholder.token.isEmpty())
            filled.replace(placeholder.token, placeholder.value);
    return filled;
}

QString ListFromValue(const storage::CListRecord& list, const mail::CSMTPMessage& encoder)
{
    return QLatin1Char('"') + Escaped(encoder.EncodeHeaderText(list.main.friendlyName)) +
           QLatin1String("\" <") + mail::OneLine(list.main.address) + QLatin1Char('>');
}

struct JobMessage::Prepared
{
    const storage::CListRecord* list = nullptr;
    JobTask task;
    JobEnvironment environment;
    bool unsubscribe = false;
    QByteArray mimeHeader;
    PlaceholderWindows body;
    QString hostName; // of the Message-ID line, which the session's stamp replaces
    mail::CSMTPMessage encoder;

    QString UniqueId() const
    {
        return environment.makeUniqueId ? environment.makeUniqueId() : MakeUniqueId();
    }
};

JobMessage::JobMessage(MailingMessage message, JobTask task, const storage::CListRecord& list,
                       JobEnvironment environment)
    : m_prepared(std::make_unique<Prepared>())
{
    Prepared& p = *m_prepared;
    p.list = &list;
    p.task = std::move(task);
    p.environment = std::move(environment);
    p.unsubscribe = message.unsubscribe;
    p.encoder.SetCharset(QStringLiteral("utf-8"));
    if (p.environment.messageIdSetting != kNoMessageId)
        p.hostName = mail::HostNameFor(p.environment.messageIdSetting, mail::ComputerHostName());

    QStringList placeholders;
    QByteArrayList tokens;
    for (const TextPlaceholder& placeholder : JobPlaceholders(list, nullptr, {})) {
        placeholders << placeholder.token;
        tokens << BodyModeText(placeholder.token);
    }
    PrepareTextParts(message, placeholders);
    p.mimeHeader = std::move(message.mimeHeader);
    p.body = PlaceholderWindows(std::move(message.body), tokens);
}

JobMessage::~JobMessage() = default;
JobMessage::JobMessage(JobMessage&&) noexcept = default;
JobMessage& JobMessage::operator=(JobMessage&&) noexcept = default;

QString JobMessage::Personalize(const QString& text, const JobRecipient& recipient,
                                PersonalizeMode mode) const
{
    const TextPlaceholders placeholders =
        JobPlaceholders(*m_prepared->list, &recipient, m_prepared->UniqueId());
    return FillIn(text, placeholders, mode);
}

QByteArray JobMessage::PersonalizeWholeBody(const JobRecipient& recipient) const
{
    QByteArray body = m_prepared->body.Body();
    ApplyReplacements(
        body, BodyModeReplacements(JobPlaceholders(*m_prepared->list, &recipient, m_prepared->UniqueId())));
    return body;
}

const QByteArray& JobMessage::PreparedBody() const
{
    return m_prepared->body.Body();
}

qsizetype JobMessage::SearchedBytesPerRecipient() const
{
    return m_prepared->body.WindowBytes();
}

QByteArray JobMessage::HeaderBlock(const JobRecipient& recipient) const
{
    const Prepared& p = *m_prepared;
    const storage::CListRecord& list = *p.list;
    const QString address = mail::OneLine(recipient.address).trimmed();

    QString toName = QString(p.task.toForm).remove(kEmailInToForm).remove(QLatin1Char('"')).trimmed();
    toName = p.encoder.EncodeHeaderText(Personalize(toName, recipient, PersonalizeMode::Header));
    toName = toName.remove(QLatin1String("\"\"")).remove(QLatin1Char('"')).trimmed();
    const QString to = toName.isEmpty() ? QLatin1Char('<') + address + QLatin1Char('>')
                                        : QLatin1Char('"') + Escaped(toName) + QLatin1String("\" <") +
                                              address + QLatin1Char('>');
    const QString subject =
        p.encoder.EncodeHeaderText(Personalize(p.task.subject, recipient, PersonalizeMode::Header));
    QStringList lines{
        QStringLiteral("From: ") + ListFromValue(list, p.encoder),
        QStringLiteral("To: ") + to,
        QStringLiteral("Subject: ") + subject,
        QStringLiteral("Date: ") + mail::DateText(Clock::Now()),
    };
    if (p.unsubscribe)
        lines << mail::ListUnsubscribeField(list.main.address, list.removeKeyword, address);
    lines << QLatin1String(kMailerLine);
    if (!p.hostName.isEmpty())
        lines << QStringLiteral("Message-ID: ") + mail::NewMessageId(p.hostName);
    QByteArray header = (lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8();
    return header + p.mimeHeader + "\r\n";
}

QByteArray JobMessage::Build(const JobRecipient& recipient) const
{
    const Prepared& p = *m_prepared;
    return p.body.Fill(BodyModeReplacements(JobPlaceholders(*p.list, &recipient, p.UniqueId())),
                       HeaderBlock(recipient));
}

JobSendResult JobMessage::Send(const JobRecipient& recipient, mail::CMailSession& session,
                               const JobDelivery& delivery) const
{
    return Deliver(Make(recipient, session, delivery), session, delivery);
}

JobParcel JobMessage::Make(const JobRecipient& recipient, mail::CMailSession& session,
                           const JobDelivery& delivery) const
{
    const Prepared& p = *m_prepared;
    // Only the header is handed to the kit to be stamped: the body, attachments and all, is the same
    // for every member and is not parsed again for each one.
    return MakeJobParcel(
        HeaderBlock(recipient),
        [&](QByteArray stampedHeader) {
            return p.body.Fill(BodyModeReplacements(JobPlaceholders(*p.list, &recipient, p.UniqueId())),
                               std::move(stampedHeader));
        },
        recipient.address, *p.list, session, delivery);
}

JobSendResult JobMessage::Deliver(const JobParcel& parcel, mail::CMailSession& session,
                                  const JobDelivery& delivery, const std::function<void()>& meanwhile) const
{
    return DeliverJobParcel(parcel, *m_prepared->list, session, delivery, meanwhile);
}

JobParcel MakeJobParcel(const QByteArray& headerBlock,
                        const std::function<QByteArray(QByteArray stampedHeader)>& withBody,
                        const QString& address, const storage::CListRecord& list, mail::CMailSession& session,
                        const JobDelivery& delivery)
{
    JobParcel parcel{address, {}, {}, {}};
    mail::KitEmail stamped;
    if (!stamped.SetFromComposedText(headerBlock)) {
        parcel.error = QStringLiteral("The message header cannot be read");
        return parcel;
    }
    session.SetMailerSetting(delivery.mailerSetting);
    session.PrepareEmail(stamped);
    parcel.message = withBody(stamped.GetMime());
    if (!InPickupMode(list))
        parcel.wireForm = mail::KitMailer::WireForm(parcel.message).value_or(QByteArray());
    return parcel;
}

JobSendResult DeliverJobParcel(const JobParcel& parcel, const storage::CListRecord& list,
                               mail::CMailSession& session, const JobDelivery& delivery,
                               const std::function<void()>& meanwhile)
{
    const QString receiver = mail::OneLine(parcel.address).trimmed();
    const auto failed = [&](const QString& reason) {
        return JobSendResult{
            false, QStringLiteral("Error: Could not send message to: %1; %2").arg(receiver, reason)};
    };
    if (!parcel.error.isEmpty())
        return failed(parcel.error);

    if (InPickupMode(list)) {
        const QString scratch = QDir(delivery.dataFolder).filePath(QLatin1String(kPickupScratchFile));
        if (!WriteFileAtomically(scratch, parcel.message))
            return {};
        const QString pickupFile = mail::CMailSession::MakePickupFileName(list.smtp.server);
        return {session.WritePickupFile(scratch, pickupFile, receiver), {}};
    }
    const QString sender = mail::OneLine(list.main.address).trimmed();
    // A message that mail cannot carry goes the long way, which refuses it with the kit's reason.
    const bool sent = !parcel.wireForm.isEmpty()
                          ? session.SendWireForm(sender, receiver, parcel.wireForm, meanwhile)
                          : session.SendMime(sender, receiver, parcel.message, meanwhile);
    if (sent)
        return {true, {}};
    return failed(session.GetSmtpErrorText());
}

JobSendResult DeliverJobMessage(const QByteArray& headerBlock,
                                const std::function<QByteArray(QByteArray stampedHeader)>& withBody,
                                const QString& address, const storage::CListRecord& list,
                                mail::CMailSession& session, const JobDelivery& delivery)
{
    return DeliverJobParcel(MakeJobParcel(headerBlock, withBody, address, list, session, delivery), list,
                            session, delivery, {});
}

QStringList FetchLinkedValues(db::Connection& outside, const storage::CListRecord& list,
                              const QString& address)
{
    const QStringList& names = list.ext.fieldNames;
    if (names.isEmpty())
        return {};
    QStringList columns;
    for (const QString& name : names)
        columns << outside.Quote(name);
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                            .arg(columns.join(QLatin1Char(',')), outside.Quote(list.ext.table),
                                 outside.Quote(list.ext.emailColumn));
    QStringList values;
    try {
        outside.Query(sql, {address}, [&](const db::Row& row) {
            for (qsizetype i = 0; i < names.size(); ++i)
                values << (i < qsizetype(row.size()) ? db::ToText(row[i]).trimmed() : QString());
            return false; // the first row is the recipient's
        });
    } catch (const db::DatabaseError&) {
        return {}; // the message goes out with its custom-field placeholders as written
    }
    // No such row: the fields are empty, and the message goes out with them so.
    while (values.size() < names.size())
        values << QString();
    return values;
}

} // namespace calvetta::service
