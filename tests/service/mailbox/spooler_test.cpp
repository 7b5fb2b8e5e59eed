// The sending phase of a list: its spools answered in their order through the shipped responses, the
// switches that hold a spool back, and what stays in the files when the service dies on the way, the
// server is down or refuses an entry.
#include "mailbox_fixture.h"
#include "service/mailbox/spooler.h"
#include "service/mailing/refusing_smtp_server.h"
#include "support/mail_servers.h"
#include "support/python_mail_reader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTcpServer>

namespace calvetta::service {
namespace {

using testing::MailboxWorld;
using testing::U;

// A port on loopback where nothing listens.
quint16 DeadPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// A list that answers its spools with the shipped responses over SMTP on loopback.
struct Spooling : MailboxWorld
{
    explicit Spooling(quint16 port) : MailboxWorld(port)
    {
        list().doubleOptIn = 1;
        list().welcome = list().goodbye = list().error = 1;
    }
    bool Run()
    {
        const bool result = RunSpooler(work());
        session().CloseSmtpConnection();
        return result;
    }
    QStringList Lines(const QString& start) const
    {
        QStringList found;
        for (const QString& line : reporter.lines)
            if (line.startsWith(start))
                found << line;
        return found;
    }
};

TEST(Spooler, AnswersEverySpoolInItsOrderAndEmptiesTheFiles)
{
    testing::SmtpSink sink;
    Spooling f(sink.port());
    f.WriteSpool("send.rem", {U("bob@example.com")});
    f.WriteSpool("error", {U("eve@example.com")});
    f.WriteSpool("dopt.sub", {U("cy@example.com")});
    f.WriteSpool("send.sub", {U("ann@example.com"), U("// a comment"), U("ann@example.com")});

    EXPECT_TRUE(f.Run());
    EXPECT_EQ(f.reporter.lines,
              (QStringList{U("\"Jazz News\" Out: Send Subscribe Conf-Message to cy@example.com"),
                           U("\"Jazz News\" Out: Send Subscribe Message to ann@example.com"),
                           U("\"Jazz News\" Out: Send Subscribe Message to ann@example.com"),
                           U("\"Jazz News\" Out: Send Remove Message to bob@example.com"),
                           U("\"Jazz News\" Out: Send Error Message to eve@example.com")}));
    EXPECT_EQ(QDir(f.data.Path(U("spool"))).entryList(QDir::Files), QStringList());
    const auto received = sink.ParsedMessages();
    ASSERT_EQ(received.size(), 5u);
    EXPECT_EQ(received[0].recipients, QStringList{U("cy@example.com")});
    EXPECT_TRUE(received[3].message.contains("Subject: ")) << received[3].message.toStdString();
}

TEST(Spooler, TheListsSwitchesHoldSpoolsBackOrAnswerThemSilently)
{
    testing::SmtpSink sink;
    Spooling f(sink.port());
    f.list().doubleOptIn = 0;
    f.list().ext.kind = 1;
    f.list().welcome = 0;
    f.WriteSpool("dopt.sub", {U("cy@example.com")});
    f.WriteSpool("error", {U("eve@example.com")});
    f.WriteSpool("send.sub", {U("ann@example.com")});

    EXPECT_TRUE(f.Run());
    EXPECT_EQ(f.Spool("dopt.sub"), QStringList{U("cy@example.com")})
        << "answered once double opt-in is on again";
    EXPECT_EQ(f.Spool("error"), QStringList{U("eve@example.com")})
        << "a linked list sends no error responses";
    EXPECT_FALSE(QFile::exists(f.SpoolPath("send.sub")));
    EXPECT_TRUE(f.reporter.lines.isEmpty());
    EXPECT_TRUE(sink.Messages().empty());
}

TEST(Spooler, TheListsOwnTemplatesAreTakenBySwitchAndNeverReplacedByTheDefault)
{
    testing::SmtpSink sink;
    Spooling f(sink.port());
    f.list().ownConfirmation = 1;
    f.list().welcome = 2;
    QDir().mkpath(f.data.Path(U("response")));
    QFile::copy(f.data.Path(U("default/subscribedopt.msg9")),
                f.data.Path(U("response/L1.subscribedopt.msg9")));
    QFile::remove(f.data.Path(U("default/subscribedopt.msg9")));
    f.WriteSpool("dopt.sub", {U("cy@example.com")});
    f.WriteSpool("send.sub", {U("ann@example.com")});

    EXPECT_TRUE(f.Run());
    EXPECT_EQ(f.Lines(U("\"Jazz News\" Out:")),
              QStringList{U("\"Jazz News\" Out: Send Subscribe Conf-Message to cy@example.com")});
    // The list's own welcome is missing: the response fails, and the entry waits for the file.
    EXPECT_EQ(f.Lines(U("\"Jazz News\" Error:")),
              QStringList{U("\"Jazz News\" Error: Could not send Subscribe Message to ann@example.com")});
    EXPECT_TRUE(
        f.reporter.lines.contains(U("Could not open file: ") + f.data.Path(U("response/L1.subscribe.msg9"))));
    EXPECT_EQ(f.Spool("send.sub"), QStringList{U("ann@example.com")});
}

TEST(Spooler, AnEntryLeavesItsFileOnlyOnceItsMessageHasGone)
{
    // At the moment the server takes each message, the file still holds that entry and every later one:
    // a service killed then answers them in a later pass and loses none.
    testing::RefusingSmtpServer server;
    Spooling f(server.port());
    const QStringList entries{U("a@example.com"), U("b@example.com"), U("c@example.com")};
    f.WriteSpool("send.sub", entries);
    std::vector<QStringList> seen;
    server.AfterEachMessage([&](int) { seen.push_back(f.Spool("send.sub")); });

    EXPECT_TRUE(f.Run());
    EXPECT_EQ(seen, (std::vector<QStringList>{entries, entries.mid(1), entries.mid(2)}));
    EXPECT_FALSE(QFile::exists(f.SpoolPath("send.sub")));
}

TEST(Spooler, WhenTheServerIsDownEveryEntryWaitsForTheNextPass)
{
    Spooling down(DeadPort());
    down.WriteSpool("dopt.sub", {U("cy@example.com")});
    down.WriteSpool("send.sub", {U("ann@example.com"), U("bob@example.com")});
    down.WriteSpool("forward", {U("1A2B.eml")});
    testing::WriteBytes(down.data.Path(U("spool/1A2B.eml")),
                        testing::SimpleMessage(U("x@example.net"), U("Hi")));

    EXPECT_TRUE(down.Run());
    EXPECT_EQ(down.Lines(U("\"Jazz News\" Error:")).size(), 1) << "one attempt, not one time-out per entry";
    EXPECT_EQ(down.Spool("dopt.sub"), QStringList{U("cy@example.com")});
    EXPECT_EQ(down.Spool("send.sub"), (QStringList{U("ann@example.com"), U("bob@example.com")}));
    EXPECT_EQ(down.Spool("forward"), QStringList{U("1A2B.eml")});

    // The next pass finds the server up again.
    testing::SmtpSink sink;
    down.UseSmtpPort(sink.port());
    down.reporter.lines.clear();
    EXPECT_TRUE(down.Run());
    EXPECT_EQ(down.Lines(U("\"Jazz News\" Out:")).size(), 3);
    EXPECT_EQ(sink.Messages().size(), 4u);
    EXPECT_EQ(QDir(down.data.Path(U("spool"))).entryList(QDir::Files), QStringList());
}

TEST(Spooler, ARefusalForGoodDropsTheEntryAndOneForNowKeepsIt)
{
    testing::RefusingSmtpServer server;
    server.Refuse(U("gone@example.com"), -1, testing::RefusingSmtpServer::Refusal::Permanent);
    server.Refuse(U("later@example.com"), 1, testing::RefusingSmtpServer::Refusal::Temporary);
    Spooling f(server.port());
    f.WriteSpool("send.sub", {U("gone@example.com"), U("later@example.com"), U("ann@example.com")});

    EXPECT_TRUE(f.Run());
    EXPECT_EQ(f.Lines(U("\"Jazz News\" Error:")),
              (QStringList{U("\"Jazz News\" Error: Could not send Subscribe Message to gone@example.com"),
                           U("\"Jazz News\" Error: Could not send Subscribe Message to later@example.com")}));
    EXPECT_EQ(f.Spool("send.sub"), QStringList{U("later@example.com")});
    EXPECT_TRUE(f.Run());
    EXPECT_EQ(server.Delivered(), (QStringList{U("ann@example.com"), U("later@example.com")}));
    EXPECT_FALSE(QFile::exists(f.SpoolPath("send.sub")));
}

// A server that refuses the list's login refuses every message alike: that is no verdict on the entries.
TEST(Spooler, ARefusedLoginKeepsEveryEntry)
{
    using S = testing::ScriptedServer;
    S server({S::Send("220 mail.example ESMTP"), S::Expect("EHLO .*"), S::Send("250-mail.example"),
              S::Send("250 AUTH PLAIN"), S::Expect("AUTH PLAIN .*"),
              S::Send("535 5.7.8 Authentication failed"), S::Expect("QUIT"), S::Send("221 bye")});
    Spooling f(server.port());
    f.list().smtp.user = U("jazz");
    f.list().smtp.password = U("wrong");
    f.UseSmtpPort(server.port());
    f.WriteSpool("send.sub", {U("ann@example.com"), U("bob@example.com")});

    EXPECT_TRUE(f.Run());
    EXPECT_EQ(f.Spool("send.sub"), (QStringList{U("ann@example.com"), U("bob@example.com")}));
    EXPECT_EQ(f.Lines(U("\"Jazz News\" Error:")).size(), 1) << "the rest waits for the next pass";
}

TEST(Spooler, AStopRequestLeavesTheRemainingSpoolsUntouched)
{
    testing::SmtpSink sink;
    Spooling f(sink.port());
    f.WriteSpool("send.sub", {U("ann@example.com")});
    f.WriteSpool("send.rem", {U("bob@example.com")});
    // The checks come before the first spool and after each of the first four.
    f.reporter.stopWhen = [](int call) { return call == 3; };

    EXPECT_FALSE(f.Run());
    EXPECT_FALSE(QFile::exists(f.SpoolPath("send.sub")));
    EXPECT_EQ(f.Spool("send.rem"), QStringList{U("bob@example.com")});
}

// A message as it was received and kept for forwarding, with the fields a forward must not carry on.
QByteArray ReceivedMessage(const QByteArray& from, const QByteArray& subject)
{
    return "Received: from mx.example.net by mail.example.org; Tue, 5 Mar 2024 09:30:02 +0100\r\n"
           "From: " +
           from + "\r\nTo: jazz@example.org\r\nCc: friend@example.net\r\nSubject: " + subject +
           "\r\nDate: Tue, 5 Mar 2024 09:30:00 +0100\r\nMessage-ID: <q1@example.net>\r\nX-Spam: no\r\n"
           "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: "
           "8bit\r\n\r\n"
           "Is there a concert in M\xc3\xa4rz?\r\n";
}

testing::ReadMessage ForwardOf(Spooling& f, testing::SmtpSink& sink, const QByteArray& received)
{
    f.WriteSpool("forward", {U("5F1.eml")});
    testing::WriteBytes(f.data.Path(U("spool/5F1.eml")), received);
    EXPECT_TRUE(f.Run());
    const auto messages = sink.ParsedMessages();
    EXPECT_EQ(messages.size(), 1u);
    if (messages.empty())
        return {};
    EXPECT_EQ(messages[0].recipients, QStringList{U("help@example.org")});
    return testing::ReadWithPython(QByteArray(messages[0].message).replace("\n", "\r\n"));
}

TEST(Forward, CarriesTheReceivedBodyUnderTheListsHeader)
{
    testing::SmtpSink sink;
    Spooling f(sink.port());
    f.list().main.name = U("Jazz Café");
    const testing::ReadMessage read =
        ForwardOf(f, sink, ReceivedMessage("Ann Lee <ann@example.net>", "Concerts"));

    EXPECT_EQ(read.defects, QStringList());
    EXPECT_EQ(read.addresses[U("to")].toArray(),
              QJsonArray({QJsonArray({U("Forward"), U("help@example.org")})}));
    EXPECT_EQ(read.addresses[U("from")].toArray(),
              QJsonArray({QJsonArray({U("Jazz Café"), U("jazz@example.org")})}));
    EXPECT_EQ(read.addresses[U("reply-to")].toArray(),
              QJsonArray({QJsonArray({U("Ann Lee"), U("ann@example.net")})}));
    const QString marker = U("TAVO-FW: From: Ann Lee <ann@example.net> Subject: Concerts");
    EXPECT_EQ(read.headers[U("subject")].toString(), marker);
    EXPECT_EQ(read.headers[U("date")].toString(), U("Tue, 05 Mar 2024 09:30:00 +0100"));
    for (const char* gone : {"cc", "received", "x-spam", "message-id"})
        EXPECT_FALSE(read.headers.contains(U(gone))) << gone;
    ASSERT_NE(read.Find(U("text/plain")), nullptr);
    EXPECT_EQ(QString::fromUtf8(read.Find(U("text/plain"))->content), U("Is there a concert in März?\r\n"));

    EXPECT_TRUE(f.reporter.lines.contains(marker));
    EXPECT_FALSE(QFile::exists(f.data.Path(U("spool/5F1.eml"))));
    EXPECT_FALSE(QFile::exists(f.SpoolPath("forward")));
}

TEST(Forward, ASendersNameOrSubjectCannotAddAHeaderField)
{
    testing::SmtpSink sink;
    Spooling f(sink.port());
    // Encoded words that decode to line breaks, and a quote that would end the name early.
    const QByteArray from =
        "=?utf-8?q?Eve=0D=0ABcc=3A_victim=40example=2Ecom?= \"x\\\" <evil@example.com>, y\" "
        "<eve@example.net>";
    const QByteArray subject = "=?utf-8?q?Hi=0D=0AX-Injected=3A_yes?=";
    const testing::ReadMessage read = ForwardOf(f, sink, ReceivedMessage(from, subject));

    EXPECT_EQ(read.defects, QStringList());
    for (const char* injected : {"bcc", "x-injected"})
        EXPECT_FALSE(read.headers.contains(U(injected))) << injected;
    const QJsonArray replyTo = read.addresses[U("reply-to")].toArray();
    ASSERT_EQ(replyTo.size(), 1);
    EXPECT_EQ(replyTo[0].toArray()[1].toString(), U("eve@example.net"));
    const QString subjectRead = read.headers[U("subject")].toString();
    EXPECT_TRUE(subjectRead.endsWith(U("Subject: Hi  X-Injected: yes"))) << subjectRead.toStdString();
    EXPECT_EQ(sink.ParsedMessages().at(0).recipients, QStringList{U("help@example.org")});
}

TEST(Forward, WhatCannotBeForwardedStaysOrGoesByItsKind)
{
    // A list that no longer forwards drops its forward spool; the saved messages stay.
    testing::SmtpSink sink;
    Spooling off(sink.port());
    off.list().pop.otherMail = static_cast<std::int32_t>(storage::OtherMail::Delete);
    off.WriteSpool("forward", {U("5F1.eml")});
    testing::WriteBytes(off.data.Path(U("spool/5F1.eml")), ReceivedMessage("ann@example.net", "Hi"));
    EXPECT_TRUE(off.Run());
    EXPECT_FALSE(QFile::exists(off.SpoolPath("forward")));
    EXPECT_TRUE(QFile::exists(off.data.Path(U("spool/5F1.eml"))));

    // A saved message that is gone can never be forwarded: its entry goes.
    Spooling missing(sink.port());
    missing.WriteSpool("forward", {U("77.eml")});
    EXPECT_TRUE(missing.Run());
    EXPECT_EQ(
        missing.reporter.lines,
        QStringList{
            U("\"Jazz News\" Error: Could not forward message to help@example.org; ERROR: Cannot load eml "
              "file: 77.eml")});
    EXPECT_FALSE(QFile::exists(missing.SpoolPath("forward")));

    // Refused for the moment: the entry and the message stay.
    testing::RefusingSmtpServer server;
    server.Refuse(U("help@example.org"), -1, testing::RefusingSmtpServer::Refusal::Temporary);
    Spooling refused(server.port());
    refused.WriteSpool("forward", {U("5F1.eml")});
    testing::WriteBytes(refused.data.Path(U("spool/5F1.eml")), ReceivedMessage("ann@example.net", "Hi"));
    EXPECT_TRUE(refused.Run());
    EXPECT_EQ(refused.Spool("forward"), QStringList{U("5F1.eml")});
    EXPECT_TRUE(QFile::exists(refused.data.Path(U("spool/5F1.eml"))));
    ASSERT_EQ(refused.reporter.lines.size(), 1);
    EXPECT_TRUE(refused.reporter.lines[0].startsWith(
        U("\"Jazz News\" Error: Could not forward message to help@example.org; ")));
    EXPECT_EQ(sink.Messages().size(), 0u);
}

TEST(Forward, PickupModeWritesTheForwardIntoTheFolder)
{
    Spooling f(0);
    f.WriteSpool("forward", {U("5F1.eml")});
    testing::WriteBytes(f.data.Path(U("spool/5F1.eml")), ReceivedMessage("ann@example.net", "Hi"));
    EXPECT_TRUE(f.Run());
    const QStringList files = QDir(f.data.Path(U("pickup"))).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(testing::ReadBytes(f.data.Path(U("pickup/") + files[0]))
                    .startsWith("x-sender: jazz@example.org\r\nx-receiver: help@example.org\r\n"));
    EXPECT_FALSE(QFile::exists(f.SpoolPath("forward")));
}

} // namespace
} // namespace calvetta::service
