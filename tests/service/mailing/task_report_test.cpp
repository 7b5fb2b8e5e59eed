// The report that a client gets when its mailing ends: the shipped report filled with the mailing's
// figures, and the report on its way over SMTP or into a pickup folder.
#include "mail/compose/mail_session.h"
#include "service/mailing/refusing_smtp_server.h"
#include "service/mailing/task_report.h"
#include "storage/list_record.h"
#include "storage/message_file.h"
#include "storage/records.h"
#include "support/mail_servers.h"
#include "support/python_mail_reader.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>

namespace calvetta::service {
namespace {

using testing::TempFolder;

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

const QString kShippedReport = QStringLiteral(CALVETTA_PROGRAM_FOLDER "/default/report.msg9");

std::int64_t At(int day, int hour, int minute, int second)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute, second)).toSecsSinceEpoch();
}

storage::CListRecord ReportList(int mode, const QString& server, quint16 port = 0)
{
    storage::CListRecord list;
    list.main.identifier = U("L1");
    list.main.name = U("Jazz News");
    list.main.address = U("jazz@example.org");
    list.main.adminAddress = U("help@example.org");
    list.main.friendlyName = U("Jazz Club");
    list.smtp.server = server;
    list.smtp.port = port;
    list.smtp.mode = mode;
    list.smtp.timeout = 5;
    return list;
}

storage::UserRow Client()
{
    storage::UserRow client;
    client.USERID = U("U1");
    client.USERNAME = U("Ann Lee");
    client.EMAIL = U("ann@example.com");
    client.SUBJECT_TESTD = U("secret-test");
    return client;
}

storage::TaskRow Task(int recipients, int sent, int errors)
{
    storage::TaskRow task;
    task.TASKID = U("T1");
    task.SUBJECT = U("Spring concert");
    task.MSGDESC = U("Our spring programme");
    task.RECIPS = recipients;
    task.SENT = sent;
    task.ERRORS = errors;
    task.SEND_DATE = At(5, 9, 7, 0);
    task.START_DATE = At(5, 9, 0, 0);
    task.END_DATE = At(5, 10, 2, 3);
    return task;
}

TEST(TaskReport, TheShippedReportIsFilledEverywhere)
{
    struct Figures
    {
        int recipients, sent, errors;
        const char* delivered;
        const char* unsent;
    };
    // 3 of 10 failing in all four passes; and a run whose retries all got through.
    for (const Figures& f : {Figures{10, 19, 12, "7", "3"}, Figures{10, 12, 2, "10", "0"}}) {
        storage::CTmsgMessage report;
        ASSERT_TRUE(report.Load(kShippedReport)) << kShippedReport.toStdString();
        FillTaskReport(report, ReportList(0, {}), Client(), Task(f.recipients, f.sent, f.errors), U("RID"));

        for (const QString* text : {&report.m_strSubject, &report.m_strText, &report.m_strHtml})
            EXPECT_FALSE(text->contains(U("##"))) << text->toStdString();
        EXPECT_EQ(report.m_strSubject, U("Mailing report: Spring concert"));
        for (const QString& line :
             {U("Hello Ann Lee,"), U("Recipients: %1").arg(f.recipients), U("Delivered: ") + U(f.delivered),
              U("Not delivered: ") + U(f.unsent), U("Send attempts: %1").arg(f.sent),
              U("Failed attempts: %1").arg(f.errors), U("Started: 05 Mar 2024, 09:00"),
              U("Finished: 05 Mar 2024, 10:02"), U("Duration: 0d, 01h, 02m, 03s"),
              U("write to help@example.org.")})
            EXPECT_TRUE(report.m_strText.contains(line)) << line.toStdString();
        EXPECT_TRUE(report.m_strHtml.contains(U("<td><strong>") + U(f.delivered) + U("</strong></td>")));
    }
}

TEST(TaskReport, TheTestPasswordGoesIntoTheHtmlOnly)
{
    storage::CTmsgMessage report;
    report.m_strSubject = U("##PWTESTDATA## ##DATE## ##TIME##");
    report.m_strText = U("##PWTESTDATA## ##CLIENTEMAIL## ##LISTEMAIL## ##LIST## ##RID##  \r\n");
    report.m_strHtml = U("<p>##PWTESTDATA## ##DESC##</p>\n\n");
    FillTaskReport(report, ReportList(0, {}), Client(), Task(1, 1, 0), U("RID7"));
    EXPECT_EQ(report.m_strSubject, U("##PWTESTDATA## 05 Mar 2024 09:07"));
    EXPECT_EQ(report.m_strText, U("##PWTESTDATA## ann@example.com jazz@example.org Jazz News RID7"));
    EXPECT_EQ(report.m_strHtml, U("<p>secret-test Our spring programme</p>"));
}

TEST(TaskReport, DurationsCountWholeDays)
{
    EXPECT_EQ(DurationText(3723), U("0d, 01h, 02m, 03s"));
    EXPECT_EQ(DurationText(2 * 86400 + 59), U("2d, 00h, 00m, 59s"));
    EXPECT_EQ(DurationText(0), U("0d, 00h, 00m, 00s"));
}

// A data folder as the setup leaves it, with the shipped report.
struct DataFolder
{
    TempFolder folder;

    DataFolder()
    {
        for (const char* sub : {"default", "temp", "send", "pickup"})
            EXPECT_TRUE(QDir().mkpath(folder.Path(U(sub))));
        EXPECT_TRUE(QFile::copy(kShippedReport, folder.Path(U("default/report.msg9"))));
    }
};

void ExpectReport(const QByteArray& message)
{
    const testing::ReadMessage read = testing::ReadWithPython(message);
    EXPECT_EQ(read.defects, QStringList());
    EXPECT_EQ(read.headers[U("subject")].toString(), U("Mailing report: Spring concert"));
    EXPECT_EQ(read.addresses[U("to")].toArray()[0].toArray()[1].toString(), U("ann@example.com"));
    ASSERT_NE(read.Find(U("text/html")), nullptr);
    EXPECT_TRUE(QString::fromUtf8(read.Find(U("text/plain"))->content).contains(U("Delivered: 7")));
}

TEST(TaskReport, GoesIntoThePickupFolderAsAFile)
{
    DataFolder data;
    const storage::CListRecord list = ReportList(4, data.folder.Path(U("pickup")));
    mail::CMailSession session;
    session.Init(&list, U("auto"), U("example.org"), true);

    EXPECT_EQ(SendTaskReport(list, Client(), Task(10, 19, 12), session,
                             {data.folder.Path(), U("listname"), 20, {}}),
              QString());
    const QStringList files = QDir(data.folder.Path(U("pickup"))).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QByteArray bytes = testing::ReadBytes(data.folder.Path(U("pickup/") + files[0]));
    const QByteArray envelope = "x-sender: jazz@example.org\r\nx-receiver: ann@example.com\r\n";
    ASSERT_TRUE(bytes.startsWith(envelope));
    ExpectReport(bytes.mid(envelope.size()));
    EXPECT_FALSE(QFile::exists(data.folder.Path(U("temp/userreportmessage.eml"))));
}

TEST(TaskReport, GoesOverSmtpAndNamesAMissingTemplate)
{
    DataFolder data;
    testing::SmtpSink sink;
    const storage::CListRecord list = ReportList(0, U("127.0.0.1"), sink.port());
    mail::CMailSession session;
    session.Init(&list, U("client.example"), U("example.org"), true);
    // The counter at its limit renews the connection first, as before every response.
    session.CountConnectionMessage();
    EXPECT_EQ(
        SendTaskReport(list, Client(), Task(10, 19, 12), session, {data.folder.Path(), U("none"), 1, {}}),
        QString());
    EXPECT_EQ(session.ConnectionMessageCount(), 0);
    session.CloseSmtpConnection();
    const auto received = sink.ParsedMessages();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].recipients, QStringList{U("ann@example.com")});
    ExpectReport(QByteArray(received[0].message).replace("\n", "\r\n"));

    QFile::remove(data.folder.Path(U("default/report.msg9")));
    EXPECT_EQ(SendTaskReport(list, Client(), Task(1, 1, 0), session, {data.folder.Path(), U("none"), 1, {}}),
              U("Could not open file: ") + data.folder.Path(U("default/report.msg9")));
}

// The run leaves its connection open, and the report takes it unless the limit says otherwise, as a
// response would: a limit of 0 or less renews it.
TEST(TaskReport, TakesTheRunsConnectionUnlessTheLimitRenewsIt)
{
    struct Case
    {
        int limit;
        int connections;
    };
    for (const Case c : {Case{20, 1}, Case{0, 2}, Case{-1, 2}}) {
        DataFolder data;
        testing::RefusingSmtpServer server;
        const storage::CListRecord list = ReportList(0, U("127.0.0.1"), server.port());
        mail::CMailSession session;
        session.Init(&list, U("client.example"), U("example.org"), true);
        ASSERT_TRUE(session.OpenSmtpConnection());
        EXPECT_EQ(SendTaskReport(list, Client(), Task(10, 10, 0), session,
                                 {data.folder.Path(), U("none"), c.limit, {}}),
                  QString());
        session.CloseSmtpConnection();
        EXPECT_EQ(server.Delivered(), QStringList{U("ann@example.com")}) << "limit " << c.limit;
        EXPECT_EQ(server.Connections(), c.connections) << "limit " << c.limit;
    }
}

} // namespace
} // namespace calvetta::service
