#include "service/mailing/task_report.h"

#include "mail/compose/mail_session.h"
#include "service/host/placeholder_values.h"
#include "service/mailing/message_file_delivery.h"
#include "storage/list_record.h"
#include "storage/message_file.h"
#include "storage/records.h"

#include <QDir>
#include <QLocale>

namespace calvetta::service {

namespace {

constexpr char kReportTemplate[] = "default/report.msg9";
constexpr char kComposedReport[] = "temp/userreportmessage.eml";

constexpr std::int64_t kSecondsPerMinute = 60;
constexpr std::int64_t kSecondsPerHour = 60 * kSecondsPerMinute;
constexpr std::int64_t kSecondsPerDay = 24 * kSecondsPerHour;

struct Placeholder
{
    const char* token;
    QString value;
    bool htmlOnly = false;
};

// Dates and times in English whatever the machine's locale, as every text the service writes.
QString LocalText(std::int64_t seconds, const char* format)
{
    return QLocale::c().toString(QDateTime::fromSecsSinceEpoch(seconds), QLatin1String(format));
}

QString Number(std::int64_t value)
{
    return QString::number(value);
}

QString TrimmedEnd(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return text.left(end);
}

} // namespace

QString DurationText(std::int64_t seconds)
{
    seconds = std::max<std::int64_t>(0, seconds);
    const auto two = [](std::int64_t value) {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    };
    return QStringLiteral("%1d, %2h, %3m, %4s")
        .arg(Number(seconds / kSecondsPerDay), two(seconds % kSecondsPerDay / kSecondsPerHour),
             two(seconds % kSecondsPerHour / kSecondsPerMinute), two(seconds % kSecondsPerMinute));
}

void FillTaskReport(storage::CTmsgMessage& report, const storage::CListRecord& list,
                    const storage::UserRow& client, const storage::TaskRow& task, const QString& uniqueId)
{
    const std::int64_t delivered = std::int64_t{task.SENT} - task.ERRORS;
    // In this order: a value may hold a later placeholder, which is then filled in too.
    const Placeholder placeholders[] = {
        {"##CLIENT##", client.USERNAME},
        {"##LISTNAME##", list.main.name},
        {"##CLIENTEMAIL##", client.EMAIL},
        {"##PWTESTDATA##", client.SUBJECT_TESTD, true},
        {"##SUPPORTEMAIL##", list.main.adminAddress},
        {"##RID##", uniqueId},
        {"##LIST##", list.main.name},
        {"##LISTEMAIL##", list.main.address},
        {"##SUBJECT##", task.SUBJECT},
        {"##DESC##", task.MSGDESC},
        {"##TOTAL##", Number(task.RECIPS)},
        {"##PROCTOTAL##", Number(task.SENT)},
        {"##DELIVERED##", Number(delivered)},
        {"##UNSENT##", Number(task.RECIPS - delivered)},
        {"##PROCERROR##", Number(task.ERRORS)},
        {"##DATE##", LocalText(task.SEND_DATE, "dd MMM yyyy")},
        {"##TIME##", LocalText(task.SEND_DATE, "HH:mm")},
        {"##START_DATE##", LocalText(task.START_DATE, "dd MMM yyyy")},
        {"##START_TIME##", LocalText(task.START_DATE, "HH:mm")},
        {"##END_DATE##", LocalText(task.END_DATE, "dd MMM yyyy")},
        {"##END_TIME##", LocalText(task.END_DATE, "HH:mm")},
        {"##DURATION##", DurationText(task.END_DATE - task.START_DATE)},
    };
    report.m_strText = TrimmedEnd(report.m_strText);
    report.m_strHtml = TrimmedEnd(report.m_strHtml);
    for (QString* text : {&report.m_strSubject, &report.m_strText, &report.m_strHtml})
        for (const Placeholder& placeholder : placeholders)
            if (!placeholder.htmlOnly || text == &report.m_strHtml)
                text->replace(QLatin1String(placeholder.token), placeholder.value);
}

QString SendTaskReport(const storage::CListRecord& list, const storage::UserRow& client,
                       const storage::TaskRow& task, mail::CMailSession& session,
                       const ReportSettings& settings)
{
    const QDir data(settings.dataFolder);
    const QString templatePath = data.filePath(QLatin1String(kReportTemplate));
    storage::CTmsgMessage report;
    if (!report.Load(templatePath))
        return QStringLiteral("Could not open file: %1").arg(templatePath);
    FillTaskReport(report, list, client, task,
                   settings.makeUniqueId ? settings.makeUniqueId() : MakeUniqueId());

    // The same renewal as before every response: a limit of 0 or less renews the connection every time.
    if (!InPickupMode(list) && session.ConnectionMessageCount() >= settings.messagesPerConnection) {
        session.ResetConnectionMessageCount();
        session.CloseSmtpConnection();
        if (list.smtp.mode == static_cast<std::int32_t>(storage::SmtpMode::PopBeforeSmtp))
            session.VerifyPopLogin();
    }
    return DeliverMessageFile(report, client.EMAIL, list, session,
                              {settings.dataFolder, QLatin1String(kComposedReport), settings.mailerSetting,
                               QStringLiteral("Failed to send user report message: %1")});
}

} // namespace calvetta::service
