// A client's test message answered. The answer is built the way a mailing is: the client's MIME fields
// and body, read as a mailing's file is read, under a header block of the list's own, the text parts that
// hold placeholders brought to UTF-8 quoted-printable, and the same stamping and delivery.
#include "service/mailbox/test_messages.h"

#include "mail/compose/mail_session.h"
#include "mail/compose/mail_text.h"
#include "mail/compose/message_stamp.h"
#include "mail/compose/mime_builder.h"
#include "platform/clock.h"
#include "service/host/placeholder_values.h"
#include "service/mailbox/pass_context.h"
#include "service/mailing/job_message.h"
#include "service/mailing/message_file_delivery.h"
#include "service/mailing/text_parts.h"
#include "storage/list_record.h"
#include "storage/recordsets.h"

namespace calvetta::service {

namespace {

// The custom fields that the member table has columns for.
constexpr int kMaxCustomFields = 15;
const QString kNoMessageId = QStringLiteral("none");
const QString kUtf8 = QStringLiteral("utf-8");

QString Marked(const QString& token)
{
    QString marker = token;
    return marker.insert(marker.size() - 1, QLatin1String(":Verified"));
}

// The test placeholders in the order in which they are filled in: the personal fields come first and,
// like the address, show a marker instead of a member's value.
TextPlaceholders TestPlaceholders(const storage::CListRecord& list, const QString& uniqueId)
{
    TextPlaceholders placeholders;
    const qsizetype fields =
        std::min<qsizetype>({list.ext.fieldCount, kMaxCustomFields, list.ext.fieldNames.size()});
    for (qsizetype i = 0; i < fields; ++i) {
        const QString token = QLatin1Char('[') + list.ext.fieldNames[i] + QLatin1Char(']');
        placeholders.append({token, Marked(token)});
    }
    for (const char* address : {"[EMAIL]", "[Email]"})
        placeholders.append({QLatin1String(address), Marked(QLatin1String(address))});
    placeholders.append(ListPlaceholders(list, uniqueId));
    return placeholders;
}

// The client's MIME fields and body with the placeholders filled in. Of the client's header exactly the
// MIME-Version and Content-* fields stay, each whole; of the body no byte is lost, and a value goes only
// into a part that is UTF-8 quoted-printable, as the parts that hold placeholders are made.
MailingMessage AnswerContent(const storage::CListRecord& list, const QByteArray& source)
{
    MailingMessage content = ParseMailingFile(source);
    // A mailing's file gives its empty last line to the body; a test answer keeps the last line only
    // when it holds something.
    if (source.endsWith('\n') && content.body.endsWith("\r\n"))
        content.body.chop(2);
    const TextPlaceholders placeholders = TestPlaceholders(list, MakeUniqueId());
    QStringList tokens;
    for (const TextPlaceholder& placeholder : placeholders)
        tokens << placeholder.token;
    PrepareTextParts(content, tokens);
    ApplyReplacements(content.body, BodyModeReplacements(placeholders));
    return content;
}

// From, To, Subject, Date, Message-ID (unless switched off) and X-Mailer, then the client's MIME fields
// and the empty line. The session's stamp later replaces the Message-ID and X-Mailer values in place.
QByteArray AnswerHeader(const ListWork& work, const QString& clientAddress, const QString& subject,
                        const QByteArray& mimeHeader)
{
    const storage::CListRecord& list = work.list;
    mail::CSMTPMessage utf8;
    utf8.SetCharset(kUtf8);
    mail::CSMTPMessage listCharset;
    listCharset.SetCharset(list.smtp.charset.isEmpty() ? kUtf8 : list.smtp.charset);

    // A subject decoded from the client's message may hold line ends; it must not start a field.
    const QString filledSubject = mail::OneLine(PersonalizeTestMessage(list, subject, false));
    QStringList lines{
        QStringLiteral("From: ") + ListFromValue(list, utf8),
        QStringLiteral("To: <%1>").arg(mail::OneLine(clientAddress).trimmed()),
        QStringLiteral("Subject: ") + listCharset.EncodeHeaderText(filledSubject),
        QStringLiteral("Date: ") + mail::DateText(Clock::Now()),
    };
    const QString& messageIdSetting = work.pass.settings.mailing.messageId;
    if (messageIdSetting != kNoMessageId)
        lines << QStringLiteral("Message-ID: ") +
                     mail::NewMessageId(mail::HostNameFor(messageIdSetting, mail::ComputerHostName()));
    lines << QStringLiteral("X-Mailer: TAVO");
    return (lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8() + mimeHeader + "\r\n";
}

// The database must answer, as for a list message, before the message is touched.
bool DatabaseAnswers(ListWork& work)
{
    storage::ATASKS tasks(work.pass.database);
    tasks.m_filter = storage::Filter::Equals(QStringLiteral("TASKID"), QString());
    return tasks.Open();
}

} // namespace

QString PersonalizeTestMessage(const storage::CListRecord& list, const QString& text, bool bodyMode)
{
    return FillIn(text, TestPlaceholders(list, MakeUniqueId()),
                  bodyMode ? PersonalizeMode::Body : PersonalizeMode::Header);
}

bool HandleTestMessage(ListWork& work, const QString& clientAddress, const QString& subject, int position)
{
    if (!DatabaseAnswers(work))
        return false;
    const std::unique_ptr<mail::KitEmail> message = work.mailbox->FetchWhole(position);
    if (!message)
        return true; // it stays in the mailbox
    if (!work.mailbox->Finish(position))
        return false; // the IMAP move failed: nothing is sent
    const QString& listName = work.list.main.name;
    work.Log(QStringLiteral("\"%1\" In: Test Message (%2) from: %3").arg(listName, subject, clientAddress));

    const MailingMessage content = AnswerContent(work.list, message->GetMime());
    const QByteArray header = AnswerHeader(work, clientAddress, subject, content.mimeHeader);
    work.Log(QStringLiteral("\"%1\" Out: Sending Test Message to external client: %2")
                 .arg(listName, clientAddress));
    const JobSendResult result =
        DeliverJobMessage(header, [&](QByteArray stamped) { return stamped + content.body; }, clientAddress,
                          work.list, work.session, {work.pass.settings.mailing.mailer, work.pass.dataFolder});
    if (InPickupMode(work.list))
        return result.sent;
    if (!result.sent) {
        work.LogAndReport(result.error);
        return false;
    }
    work.session.CloseSmtpConnection();
    return true;
}

} // namespace calvetta::service
