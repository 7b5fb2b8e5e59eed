#include "gui/tabs/report_page.h"

#include "gui/shell/app_state.h"
#include "gui/tabs/task_texts.h"
#include "platform/text_file.h"

#include <QFile>

namespace calvetta::gui {

namespace {

QString Percent(int whole)
{
    return QStringLiteral("%1%").arg(whole);
}

QString DetailedPercent(float value)
{
    return QStringLiteral("%1%").arg(static_cast<double>(value), 0, 'f', 4);
}

class Page
{
public:
    explicit Page(QString text) : m_text(std::move(text)) {}

    void Put(const char* placeholder, const QString& value)
    {
        m_text.replace(QLatin1String(placeholder), value.toHtmlEscaped());
    }
    void Put(const char* placeholder, std::int64_t number) { Put(placeholder, QString::number(number)); }

    QString Finished()
    {
        while (!m_text.isEmpty() && m_text.back().isSpace())
            m_text.chop(1);
        if (m_text.size() > 2 && m_text.front() != QLatin1Char('<'))
            m_text.remove(0, 1);
        return m_text;
    }

private:
    QString m_text;
};

// The percentages are kept in single precision, as the page has always shown them: 1 of 3 is 33.3333 %.
void PutPercentages(Page& page, const storage::TaskRow& task)
{
    if (task.RECIPS <= 0) {
        page.Put("##DELIVEREDPRC##", Percent(0));
        page.Put("##DELIVEREDPRCDET##", QString());
        page.Put("##UNSENTPRC##", Percent(0));
        page.Put("##UNSENTPRCDET##", QString());
        return;
    }
    const float delivered = static_cast<float>(Delivered(task)) * 100.0f / static_cast<float>(task.RECIPS);
    const int deliveredWhole = static_cast<int>(delivered);
    page.Put("##DELIVEREDPRCDET##", delivered == 0.0f ? QString() : DetailedPercent(delivered));
    page.Put("##DELIVEREDPRC##", Percent(deliveredWhole));
    const float unsent = 100.0f - delivered;
    page.Put("##UNSENTPRC##", Percent(unsent == 0.0f ? 0 : 100 - deliveredWhole));
    page.Put("##UNSENTPRCDET##", unsent == 0.0f ? QString() : DetailedPercent(unsent));
}

void PutTimes(Page& page, const storage::TaskRow& task)
{
    page.Put("##DATE##", LongDateText(task.SEND_DATE));
    page.Put("##TIME##", LongTimeText(task.SEND_DATE));
    page.Put("##START_DATE##", LongDateText(task.START_DATE));
    page.Put("##START_TIME##", LongTimeText(task.START_DATE));
    page.Put("##END_DATE##", LongDateText(task.END_DATE));
    page.Put("##END_TIME##", LongTimeText(task.END_DATE));
    page.Put("##DURATION##", DurationText(task.END_DATE - task.START_DATE));
}

void PutClient(Page& page, const storage::TaskRow& task, const storage::UserRow* client)
{
    if (!HasClient(task)) {
        page.Put("##CLIENT_NAME##", kProductName);
        page.Put("##CLIENT_EMAIL##", QStringLiteral(" "));
        page.Put("##CLIENT_DESC##", QStringLiteral(" "));
    } else if (client) {
        page.Put("##CLIENT_NAME##", client->USERNAME);
        page.Put("##CLIENT_EMAIL##", client->EMAIL);
        page.Put("##CLIENT_DESC##", client->USERDESC);
    }
}

} // namespace

QString BuildReportPage(const QString& templateText, const storage::TaskRow& task,
                        const storage::CListRecord* list, const storage::UserRow* client)
{
    Page page(templateText);
    if (list) {
        page.Put("##LISTNAME##", list->main.name);
        page.Put("##SEND_MODE##", QStringLiteral("External SMTP Server"));
    }
    page.Put("##SUBJECT##", task.SUBJECT);
    page.Put("##DESC##", task.MSGDESC);
    page.Put("##TOTAL##", task.RECIPS);
    page.Put("##DELIVERED##", Delivered(task));
    PutPercentages(page, task);
    page.Put("##UNSENT##", task.RECIPS - Delivered(task));
    page.Put("##PROCTOTAL##", task.SENT);
    page.Put("##PROCERROR##", task.ERRORS);
    PutTimes(page, task);
    PutClient(page, task, client);
    return page.Finished();
}

QString ReportTemplatePath(const QString& dataFolder)
{
    return dataFolder + QStringLiteral("default/report9.html");
}

QString ReportPagePath(const QString& dataFolder, const QString& taskId)
{
    return dataFolder + QStringLiteral("send/") + taskId + QStringLiteral(".htm");
}

WrittenReportPage WriteReportPage(db::Connection& connection, storage::CListChain& lists,
                                  const QString& dataFolder, const QString& taskId, const QString& missing)
{
    WrittenReportPage written;
    written.path = ReportPagePath(dataFolder, taskId);
    QFile templateFile(ReportTemplatePath(dataFolder));
    if (!templateFile.open(QIODevice::ReadOnly)) {
        written.outcome = WrittenReportPage::Outcome::NoTemplate;
        return written;
    }
    // Decoded as it stands: a byte-order mark stays the first character, which the page then drops.
    const QString templateText = QString::fromUtf8(templateFile.readAll());
    const auto task = ReadTask(connection, taskId);
    if (!task) {
        written.outcome = WrittenReportPage::Outcome::NoMailing;
        return written;
    }
    written.task = *task;
    const storage::CListRecord* list = lists.Find(task->LISTID);
    written.listText = list ? list->main.name : missing;
    const auto client = ClientOfMailing(connection, *task);
    QString page = BuildReportPage(templateText, *task, list, client ? &*client : nullptr);
    page.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    written.outcome = WriteFileAtomically(written.path, page.toUtf8())
                          ? WrittenReportPage::Outcome::Written
                          : WrittenReportPage::Outcome::NotWritable;
    return written;
}

} // namespace calvetta::gui
