#include "gui/tabs/task_texts.h"

#include "gui/shell/app_state.h"
#include "gui/tabs/client_accounts.h"
#include "platform/text_file.h"
#include "storage/recordsets.h"
#include "texts/tavo_texts.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>

namespace calvetta::gui {

namespace {

QDateTime LocalTime(std::int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds);
}

QString TwoDigits(std::int64_t value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString ListTimeText(std::int64_t seconds)
{
    return LocalTime(seconds).toString(QStringLiteral(" yyyy-MM-dd HH:mm"));
}

QString LongDateText(std::int64_t seconds)
{
    // The C locale: the page and the pane have always shown English month names.
    return QLocale::c().toString(LocalTime(seconds), QStringLiteral("dd MMM yyyy"));
}

QString LongTimeText(std::int64_t seconds)
{
    return LocalTime(seconds).toString(QStringLiteral("HH:mm:ss"));
}

QString DurationText(std::int64_t seconds)
{
    seconds = std::max<std::int64_t>(seconds, 0);
    return QStringLiteral("%1d, %2h, %3m, %4s")
        .arg(seconds / 86400)
        .arg(TwoDigits(seconds / 3600 % 24), TwoDigits(seconds / 60 % 60), TwoDigits(seconds % 60));
}

QString TaskStatusText(const storage::TaskRow& task, const storage::LanguageTexts& texts)
{
    using storage::TaskStatus;
    switch (static_cast<TaskStatus>(task.STATUS)) {
    case TaskStatus::Waiting:
        return texts[Text::TaskWaiting];
    case TaskStatus::Sending:
        return texts[Text::TaskSending];
    case TaskStatus::Paused:
        return texts.Format(Text::TaskPaused,
                            {QString::number(Delivered(task)), QString::number(task.RECIPS)});
    default:
        return {};
    }
}

QString ReportResultText(const storage::TaskRow& task, const storage::LanguageTexts& texts)
{
    if (Delivered(task) != task.RECIPS)
        return QStringLiteral("%1/%2").arg(Delivered(task)).arg(task.RECIPS);
    return task.RECIPS != 0 ? texts[Text::ReportAllDelivered] : texts[Text::ReportNoRecipients];
}

QString RecipientsText(const QString& dataFolder, const QString& taskId)
{
    const QString path = dataFolder + QStringLiteral("send/") + taskId + QStringLiteral(".fil");
    if (!QFile::exists(path))
        return QStringLiteral("ALL");
    const auto lines = ReadTextLines(path);
    if (!lines)
        return QStringLiteral("ALL");
    return lines->isEmpty() ? QString() : lines->front().trimmed();
}

QString ListText(storage::CListChain& lists, const QString& listId)
{
    const storage::CListRecord* list = lists.Find(listId);
    return list ? list->main.name : listId;
}

bool HasClient(const storage::TaskRow& task)
{
    return task.USERID.size() >= 2;
}

std::optional<storage::UserRow> ClientOfMailing(db::Connection& connection, const storage::TaskRow& task)
{
    if (!HasClient(task))
        return std::nullopt;
    try {
        return ReadClientAccount(connection, task.USERID);
    } catch (const db::DatabaseError&) {
        return std::nullopt;
    }
}

std::optional<storage::TaskRow> ReadTask(db::Connection& connection, const QString& taskId)
{
    storage::ATASKS tasks(connection);
    tasks.m_filter = storage::Filter::Equals(QStringLiteral("TASKID"), taskId);
    if (!tasks.OpenBySendDate() || tasks.IsEOF())
        return std::nullopt;
    return static_cast<const storage::TaskRow&>(tasks);
}

ReportDetails MakeReportDetails(const storage::TaskRow& task, storage::CListChain& lists,
                                db::Connection& connection, const QString& dataFolder, const QString& missing)
{
    ReportDetails details;
    details.fill(missing);
    if (const storage::CListRecord* list = lists.Find(task.LISTID))
        details[kDetailList] = list->main.name;
    details[kDetailRecipients] = RecipientsText(dataFolder, task.TASKID);
    details[kDetailSubject] = task.SUBJECT;
    details[kDetailDescription] = task.MSGDESC;
    details[kDetailRecipientCount] = QString::number(task.RECIPS);
    details[kDetailDelivered] = QString::number(Delivered(task));
    details[kDetailDuration] = DurationText(task.END_DATE - task.START_DATE);
    details[kDetailStart] = LongDateText(task.START_DATE) + QLatin1Char(' ') + LongTimeText(task.START_DATE);
    details[kDetailEnd] = LongDateText(task.END_DATE) + QLatin1Char(' ') + LongTimeText(task.END_DATE);
    if (!HasClient(task))
        details[kDetailClient] = kProductName;
    else if (const auto client = ClientOfMailing(connection, task))
        details[kDetailClient] = QStringLiteral("%1 [%2]").arg(client->USERNAME, client->EMAIL);
    return details;
}

} // namespace calvetta::gui
