// The form on a real web server: the generated page and script served by PHP's own server, posted to as
// a browser posts, the script's mail delivered into the list's mailbox on the test Dovecot, and the real
// service's next pass storing the members. A keyword with an apostrophe, values with PHP syntax in them
// and values that try to add lines and headers to the mail all arrive as the harmless text they are.
#include "gui/gui_world.h"
#include "gui/webform/webform_sample.h"
#include "gui/webform/webform_writer.h"
#include "platform/profile.h"
#include "storage/member_table.h"
#include "support/mail_servers.h"
#include "support/service_run.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

namespace calvetta::testing {
namespace {

const QString kKeyword = QStringLiteral("rock'n'roll club");

// PHP's built-in web server on a free loopback port, its mail() handing each message to a small
// command that files it in a spool folder, one file a message.
class PhpServer
{
public:
    PhpServer(const QString& site, const QString& spool)
    {
        const QString deliver = spool + QStringLiteral("../deliver.sh");
        WriteBytes(deliver, "#!/bin/sh\ncat > \"" + spool.toUtf8() + "$(date +%s%N).eml\"\n");
        QFile::setPermissions(deliver,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        m_port = probe.serverPort();
        probe.close();
        m_php.setProcessChannelMode(QProcess::MergedChannels);
        m_php.start(QStringLiteral("php"),
                    {QStringLiteral("-d"), QStringLiteral("sendmail_path=") + deliver, QStringLiteral("-S"),
                     QStringLiteral("127.0.0.1:%1").arg(m_port), QStringLiteral("-t"), site});
        EXPECT_TRUE(m_php.waitForStarted()) << "php-cli is needed for this test";
        EXPECT_TRUE(WaitUntil([&] {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            return socket.waitForConnected(200);
        })) << "PHP's server did not come up";
    }
    ~PhpServer()
    {
        m_php.terminate();
        m_php.waitForFinished();
    }
    QString Url(const QString& file) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(file);
    }

private:
    QProcess m_php;
    quint16 m_port = 0;
};

struct Answer
{
    int status = 0;
    QByteArray location, body;
};

// Posts the form's fields as a browser does, without following the redirect.
Answer Post(const QString& url, const std::vector<std::pair<QString, QString>>& fields)
{
    QUrlQuery query;
    for (const auto& [name, value] : fields)
        query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkAccessManager network;
    QNetworkReply* reply = network.post(request, query.toString(QUrl::FullyEncoded).toLatin1());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                  reply->rawHeader("Location"), reply->readAll()};
    reply->deleteLater();
    return answer;
}

struct Member
{
    QString address;
    int status = 0;
    QStringList fields;
};

std::vector<Member> Members(db::Connection& database, const QString& table)
{
    storage::Database members(database);
    EXPECT_TRUE(members.OpenTable(table));
    std::vector<Member> found;
    for (; !members.IsEOF(); members.MoveNext())
        found.push_back({members.TAVO_EMAIL,
                         members.TAVO_STATUS,
                         {members.CustomField(0), members.CustomField(1), members.CustomField(2)}});
    return found;
}

// The header block of a message as it was delivered.
QByteArray Headers(const QByteArray& message)
{
    QByteArray normal = message;
    normal.replace("\r\n", "\n");
    return normal.left(normal.indexOf("\n\n") + 1);
}

TEST(FormSubmission, ThePostedFormBecomesOneMemberWithItsFieldsAtTheServicesNextPass)
{
    GuiWorld world;
    DovecotServer& dovecot = DovecotServer::Shared().Trusted();
    const TestAccount mailbox = dovecot.NewAccount();
    {
        storage::ALISTDB row(world.database());
        ASSERT_TRUE(row.OpenTable());
        row.AddNew();
        row.LISTID = QStringLiteral("L1");
        row.LISTNAME = QStringLiteral("Club");
        row.LISTEMAIL = mailbox.address;
        row.LISTACTIVE = 1;
        row.DBTABLE = QStringLiteral("TAVO_L1");
        row.SUBJECTADD = kKeyword;
        row.SUBJECTREMOVE = QStringLiteral("leave");
        row.POPSERVER = QLatin1String(kMailHost);
        row.POPPORT = dovecot.imapPort();
        row.POPAUTH = 2; // IMAP
        row.POPUSER = mailbox.user;
        row.POPPASS = mailbox.password;
        row.POPTIMEOUT = kServicePatienceMs / 1000;
        row.EXTNUMOFIELDS = 3;
        row.F1 = QStringLiteral("NAME");
        row.F2 = QStringLiteral("CITY");
        row.F3 = QStringLiteral("NOTE");
        ASSERT_TRUE(row.Update());
        ASSERT_TRUE(storage::Database::CreateTable(world.database(), QStringLiteral("TAVO_L1")));
    }
    // The list as the main program holds it.
    ASSERT_TRUE(world.state->lists.LoadAll(world.database(), world.state->settings.localSettingsPath,
                                           storage::ListLoadOptions::MainProgram(), &world.state->texts));
    const storage::CListRecord* list = world.state->lists.Find(QStringLiteral("L1"));
    ASSERT_NE(list, nullptr);

    TempFolder web;
    const QString site = web.Path(QStringLiteral("site/")), spool = web.Path(QStringLiteral("spool/"));
    QDir().mkpath(site);
    QDir().mkpath(spool);
    gui::WebformState form = SampleForm(*list, web);
    form.pageFolder = site;
    form.pagePath = site + QStringLiteral("index.html");
    form.backupPath = site + QStringLiteral("_index.html");
    form.scriptName = QStringLiteral("tavoL1.php");
    form.scriptPath = site + form.scriptName;
    form.resultAddress = QStringLiteral("thanks.html");
    WriteBytes(form.pagePath, "<html><head></head><body>TAVO-WEBFORM</body></html>");
    ASSERT_EQ(gui::WriteWebform(form, *list, SampleCredit()), gui::WebformOutcome::Written);
    ASSERT_TRUE(ReadBytes(form.pagePath).contains("<input type=\"submit\" name=\"s1\""));

    PhpServer php(site, spool);
    const QString script = php.Url(form.scriptName);
    const QString hostile = QStringLiteral("Paris\r\nBcc: victim@example.org\r\nEMAIL: evil@example.org");
    const Answer ann = Post(script, {{QStringLiteral("f16"), QStringLiteral("ann@example.org")},
                                     {QStringLiteral("f1"), QStringLiteral("Ann $x {$x} ${x} \\'")},
                                     {QStringLiteral("f2"), hostile},
                                     {QStringLiteral("f3"), QStringLiteral("\nEmail: evil2@example.org")},
                                     {QStringLiteral("s1"), QStringLiteral("Join")}});
    EXPECT_EQ(ann.status, 302) << ann.body.constData();
    EXPECT_EQ(ann.location, "thanks.html");
    // A subscribe button whose caption was left empty still subscribes.
    const Answer bob = Post(script, {{QStringLiteral("f16"), QStringLiteral("bob@example.org")},
                                     {QStringLiteral("f1"), QStringLiteral("Bob")},
                                     {QStringLiteral("s1"), QString()}});
    EXPECT_EQ(bob.status, 302) << bob.body.constData();
    // An address with a header of its own after it is no address.
    const Answer injected =
        Post(script, {{QStringLiteral("f16"), QStringLiteral("eve@example.org\r\nBcc: victim@example.org")},
                      {QStringLiteral("s1"), QStringLiteral("Join")}});
    EXPECT_EQ(injected.body, "Error: Invalid Email Address");
    EXPECT_TRUE(injected.location.isEmpty());

    const QStringList mails = QDir(spool).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(mails.size(), 2) << "one mail for each good submission";
    for (const QString& name : mails) {
        const QByteArray mail = ReadBytes(spool + name);
        const QByteArray headers = Headers(mail);
        EXPECT_TRUE(headers.startsWith("To: " + mailbox.address.toUtf8() + "\n")) << headers.constData();
        EXPECT_FALSE(headers.contains("Bcc")) << headers.constData();
        EXPECT_FALSE(headers.contains("victim")) << headers.constData();
        EXPECT_EQ(headers.count("\nFrom: "), 1) << headers.constData();
        dovecot.Deliver(mailbox, mail);
    }

    Profile(world.Data(QStringLiteral("config9.brenik")))
        .Write(QStringLiteral("TIMER"), QStringLiteral("INTERVAL"), QStringLiteral("0"));
    ServiceRun service(world.state->settings.localSettingsPath, world.Data());
    service.Start();
    ASSERT_TRUE(service.WaitForPrompt()) << service.Output();
    ASSERT_TRUE(service.Pass()) << service.Output();

    std::vector<Member> members = Members(world.database(), QStringLiteral("TAVO_L1"));
    std::sort(members.begin(), members.end(),
              [](const Member& a, const Member& b) { return a.address < b.address; });
    ASSERT_EQ(members.size(), 2u) << service.Output();
    EXPECT_EQ(members[0].address, QStringLiteral("ann@example.org"));
    EXPECT_EQ(members[0].status, static_cast<int>(storage::MemberStatus::Active));
    EXPECT_EQ(members[0].fields,
              (QStringList{QStringLiteral("Ann $x {$x} ${x} \\'"),
                           QStringLiteral("ParisBcc: victim@example.orgEMAIL: evil@example.org"),
                           QStringLiteral("Email: evil2@example.org")}));
    EXPECT_EQ(members[1].address, QStringLiteral("bob@example.org"));
    EXPECT_EQ(members[1].fields, (QStringList{QStringLiteral("Bob"), QString(), QString()}));
}

} // namespace
} // namespace calvetta::testing
