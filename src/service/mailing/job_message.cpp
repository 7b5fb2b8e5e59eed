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
#include "service/mailing/placeholder_windows.h"
#include "service/mailing/text_parts.h"
#include "storage/list_record.h"

#include <QDir>

namespace calvetta::service {

namespace {

const QString kEmailInToForm = QStringLiteral("<[EMAIL]>");
const QString kNoMessageId = QStringLiteral("none");
constexpr char kPickupScratchFile[] = "send/temp_svcpickup.eml";
// The custom fields that the member table has columns for.
constexpr int kMaxCustomFields = 15;
// The mailer line is a place holder of its own: the session's stamp replaces it where it stands.
constexpr char kMailerLine[] = "X-Mailer: TAVO";

struct Placeholder
{
    QString token;
    QString value;
};

bool IsLinked(const storage::CListRecord& list)
{
    return list.ext.kind == 1;
}

// The custom fields whose placeholders are filled in: none when the values do not fit the names.
QList<Placeholder> CustomFields(const storage::CListRecord& list, const JobRecipient* recipient)
{
    const QStringList& names = list.ext.fieldNames;
    QList<Placeholder> fields;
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
QList<Placeholder> JobPlaceholders(const storage::CListRecord& list, const JobRecipient* recipient,
                                   const QString& uniqueId)
{
    const QString address = recipient ? recipient->address : QString();
    QList<Placeholder> placeholders;
    if (IsLinked(list))
        placeholders.append({QLatin1Char('[') + list.ext.emailColumn + QLatin1Char(']'), address});
    placeholders.append({
        {QStringLiteral("[EMAIL]"), address},
        {QStringLiteral("[Email]"), address},
        {QStringLiteral("##SUPPORTEMAIL##"), list.main.adminAddress},
        {QStringLiteral("##LISTEMAIL##"), list.main.address},
        {QStringLiteral("##LISTNAME##"), list.main.name},
        {QStringLiteral("##LIST##"), list.main.name},
        {QStringLiteral("##ADDTAG##"), list.subscribeKeyword},
        {QStringLiteral("##SUBSCRIBETAG##"), list.subscribeKeyword},
        {QStringLiteral("##REMOVETAG##"), list.removeKeyword},
        {QStringLiteral("##RID##"), uniqueId},
    });
    placeholders.append(CustomFields(list, recipient));
    return placeholders;
}

// In a body every value goes in as UTF-8 quoted-printable, the addresses too: an "=" in an address
// would otherwise start an escape. Tokens are sought in the same form.
QByteArray BodyForm(const QString& text)
{
    return mail::QuotedPrintableEncode(mail::HtmlToUtf8Text(text)).toLatin1();
}

BodyReplacements BodyReplacementsOf(const QList<Placeholder>& placeholders)
{
    BodyReplacements replacements;
    replacements.reserve(placeholders.size());
    for (const Placeholder& placeholder : placeholders)
        replacements.push_back({BodyForm(placeholder.token), BodyForm(placeholder.value)});
    return replacements;
}

QString Escaped(QString text)
{
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return text.replace(QLatin1Char('"'), QLatin1String("\\\""));
}

} // namespace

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
    for (const Placeholder& placeholder : JobPlaceholders(list, nullptr, {})) {
        placeholders << placeholder.token;
        tokens << BodyForm(placeholder.token);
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
    const QList<Placeholder> placeholders =
        JobPlaceholders(*m_prepared->list, &recipient, m_prepared->UniqueId());
    if (mode == PersonalizeMode::Body) {
        QByteArray bytes = text.toUtf8();
        ApplyReplacements(bytes, BodyReplacementsOf(placeholders));
        return QString::fromUtf8(bytes);
    }
    QString filled = text;
    for (const Placeholder& placeholder : placeholders)
        if (!placeholder.token.isEmpty())
            filled.replace(placeholder.token, placeholder.value);
    return filled;
}

QByteArray JobMessage::PersonalizeWholeBody(const JobRecipient& recipient) const
{
    QByteArray body = m_prepared->body.Body();
    ApplyReplacements(
        body, BodyReplacementsOf(JobPlaceholders(*m_prepared->list, &recipient, m_prepared->UniqueId())));
    return body;
}

const QByteArray& JobMessage::PreparedBody() const
{
    return m_prepared->body.Body();
}

const QByteArray& JobMessage::PreparedMimeHeader() const
{
    return m_prepared->mimeHeader;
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
    const QString from = QLatin1Char('"') + Escaped(p.encoder.EncodeHeaderText(list.main.friendlyName)) +
                         QLatin1String("\" <") + mail::OneLine(list.main.address) + QLatin1Char('>');

    QStringList lines{
        QStringLiteral("From: ") + from,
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
    return p.body.Fill(BodyReplacementsOf(JobPlaceholders(*p.list, &recipient, p.UniqueId())),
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
    JobParcel parcel{recipient.address, {}, {}, {}};
    // Only the header is handed to the kit to be stamped: the body, attachments and all, is the same
    // for every member and is not parsed again for each one.
    mail::KitEmail stamped;
    if (!stamped.SetFromComposedText(HeaderBlock(recipient))) {
        parcel.error = QStringLiteral("The message header cannot be read");
        return parcel;
    }
    session.SetMailerSetting(delivery.mailerSetting);
    session.PrepareEmail(stamped);
    parcel.message = p.body.Fill(BodyReplacementsOf(JobPlaceholders(*p.list, &recipient, p.UniqueId())),
                                 stamped.GetMime());
    if (p.list->smtp.mode != static_cast<std::int32_t>(storage::SmtpMode::PickupFolder))
        parcel.wireForm = mail::KitMailer::WireForm(parcel.message).value_or(QByteArray());
    return parcel;
}

JobSendResult JobMessage::Deliver(const JobParcel& parcel, mail::CMailSession& session,
                                  const JobDelivery& delivery, const std::function<void()>& meanwhile) const
{
    const Prepared& p = *m_prepared;
    const QString address = mail::OneLine(parcel.address).trimmed();
    const auto failed = [&](const QString& reason) {
        return JobSendResult{false,
                             QStringLiteral("Error: Could not send message to: %1; %2").arg(address, reason)};
    };
    if (!parcel.error.isEmpty())
        return failed(parcel.error);

    if (p.list->smtp.mode == static_cast<std::int32_t>(storage::SmtpMode::PickupFolder)) {
        const QString scratch = QDir(delivery.dataFolder).filePath(QLatin1String(kPickupScratchFile));
        if (!WriteFileAtomically(scratch, parcel.message))
            return {};
        const QString pickupFile = mail::CMailSession::MakePickupFileName(p.list->smtp.server);
        return {session.WritePickupFile(scratch, pickupFile, address), {}};
    }
    const QString sender = mail::OneLine(p.list->main.address).trimmed();
    // A message that mail cannot carry goes the long way, which refuses it with the kit's reason.
    const bool sent = !parcel.wireForm.isEmpty()
                          ? session.SendWireForm(sender, address, parcel.wireForm, meanwhile)
                          : session.SendMime(sender, address, parcel.message, meanwhile);
    if (sent)
        return {true, {}};
    return failed(session.GetSmtpErrorText());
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
