// The responses of a list: the placeholders of its templates filled for one recipient, the shipped
// templates sent to a real SMTP server or into the pickup folder, and the SMTP connections they share.
#include "mailbox_fixture.h"
#include "service/mailbox/address_tags.h"
#include "service/mailbox/responses.h"
#include "service/mailing/refusing_smtp_server.h"
#include "support/mail_servers.h"
#include "support/python_mail_reader.h"

#include <gtest/gtest.h>

#include <QDir>

namespace calvetta::service {
namespace {

using testing::MailboxWorld;
using testing::U;

const QString kRecipient = U("ann@example.com");

storage::CListRecord PlaceholderList()
{
    const testing::MailboxDataFolder data;
    storage::CListRecord list = testing::MailboxList(data, 0);
    list.main.name = U("Jazz");
    list.subscribeKeyword = U("join jazz");
    list.removeKeyword = U("leave jazz");
    return list;
}

TEST(ResponsePlaceholders, AreFilledInTheirOrderWithExactCase)
{
    const storage::CListRecord list = PlaceholderList();
    const QString text = U("##SUPPORTEMAIL## ##LISTEMAIL## ##LISTNAME## ##LIST## ##ADDTAG## ##SUBSCRIBETAG## "
                           "##REMOVETAG## [EMAIL] [Email] [email] ##listname##");
    EXPECT_EQ(ExpandResponsePlaceholders(list, text, ResponseKind::Welcome, kRecipient),
              U("help@example.org jazz@example.org Jazz Jazz join jazz join jazz leave jazz ann@example.com "
                "ann@example.com [email] ##listname##"));

    // A value that holds a later placeholder has that one filled in too.
    storage::CListRecord tricky = list;
    tricky.main.name = U("Jazz for [EMAIL]");
    EXPECT_EQ(ExpandResponsePlaceholders(tricky, U("##LISTNAME##"), ResponseKind::Goodbye, kRecipient),
              U("Jazz for ann@example.com"));
}

TEST(ResponsePlaceholders, OnlyTheConfirmationRequestCarriesTheTag)
{
    const storage::CListRecord list = PlaceholderList();
    const QString tag = MakeAddressTags(list, kRecipient).confirm;
    for (const ResponseKind kind : {ResponseKind::Welcome, ResponseKind::Goodbye, ResponseKind::Error})
        EXPECT_EQ(ExpandResponsePlaceholders(list, U("[##ID##]"), kind, kRecipient), U("[##ID##]"));
    EXPECT_EQ(ExpandResponsePlaceholders(list, U("[##ID##]"), ResponseKind::ConfirmationRequest, kRecipient),
              U("[") + tag + U("]"));
    EXPECT_TRUE(tag.startsWith(U("AL1"))) << tag.toStdString();
}

TEST(ResponsePlaceholders, EachTextGetsAUniqueIdOfItsOwn)
{
    const storage::CListRecord list = PlaceholderList();
    const QString first = ExpandResponsePlaceholders(list, U("##RID##"), ResponseKind::Welcome, kRecipient);
    const QString second = ExpandResponsePlaceholders(list, U("##RID##"), ResponseKind::Welcome, kRecipient);
    EXPECT_FALSE(first.isEmpty());
    EXPECT_FALSE(first.contains(U("##")));
    EXPECT_NE(first, second);
}

// A list that sends the shipped responses over SMTP on loopback, or into the pickup folder for port 0.
struct Responding : MailboxWorld
{
    explicit Responding(quint16 port) : MailboxWorld(port) {}
    QString Send(const char* templateName, const QString& recipient, ResponseKind kind)
    {
        return SendResponseMessage(work(), data.Path(U("default/") + U(templateName)), recipient, kind);
    }
};

TEST(ResponseMessage, TheShippedConfirmationRequestReachesTheServerFilledIn)
{
    testing::SmtpSink sink;
    Responding f(sink.port());
    EXPECT_EQ(f.Send("subscribedopt.msg9", kRecipient, ResponseKind::ConfirmationRequest), QString());
    f.session().CloseSmtpConnection();

    const auto received = sink.ParsedMessages();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].sender, U("jazz@example.org"));
    EXPECT_EQ(received[0].recipients, QStringList{kRecipient});
    const testing::ReadMessage read =
        testing::ReadWithPython(QByteArray(received[0].message).replace("\n", "\r\n"));
    EXPECT_EQ(read.defects, QStringList());
    const QString tag = MakeAddressTags(f.list(), kRecipient).confirm;
    EXPECT_EQ(read.headers[U("subject")].toString(),
              U("Please confirm your subscription to Jazz News [%1]").arg(tag));
    ASSERT_NE(read.Find(U("text/plain")), nullptr);
    const QString text = QString::fromUtf8(read.Find(U("text/plain"))->content);
    EXPECT_TRUE(text.contains(U("the address ann@example.com to Jazz News"))) << text.toStdString();
    EXPECT_TRUE(text.contains(tag));
    EXPECT_FALSE(text.contains(U("##")));
    EXPECT_TRUE(read.headers[U("message-id")].toString().isEmpty()) << "the setting is none";
    EXPECT_EQ(read.headers[U("x-mailer")].toString(), U("Jazz News"));
}

TEST(ResponseMessage, PickupModeWritesTheResponseIntoTheFolder)
{
    Responding f(0);
    EXPECT_EQ(f.Send("remove.msg9", kRecipient, ResponseKind::Goodbye), QString());
    const QStringList files = QDir(f.data.Path(U("pickup"))).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QByteArray file = testing::ReadBytes(f.data.Path(U("pickup/") + files[0]));
    EXPECT_TRUE(file.startsWith("x-sender: jazz@example.org\r\nx-receiver: ann@example.com\r\n"))
        << file.left(80).toStdString();
    EXPECT_FALSE(QFile::exists(f.data.Path(U("temp/tmsgmessage.eml")))) << "the scratch file is gone";
}

TEST(ResponseMessage, FailuresSayWhatWentWrong)
{
    MailboxWorld f(1);
    const QString missing = f.data.Path(U("response/L1.subscribe.msg9"));
    EXPECT_EQ(SendResponseMessage(f.work(), missing, kRecipient, ResponseKind::Welcome),
              U("Could not open file: ") + missing);

    testing::RefusingSmtpServer server;
    server.Refuse(U("gone@example.com"), -1);
    Responding refused(server.port());
    const QString error = refused.Send("subscribe.msg9", U("gone@example.com"), ResponseKind::Welcome);
    EXPECT_TRUE(error.startsWith(U("Failed to send message: "))) << error.toStdString();
    EXPECT_TRUE(error.contains(U("550"))) << error.toStdString();
}

TEST(ResponseMessage, ResponsesShareConnectionsUpToTheLimit)
{
    struct Case
    {
        int limit;
        int connections; // for five responses
    };
    for (const Case c : {Case{2, 3}, Case{20, 1}, Case{0, 5}}) {
        testing::RefusingSmtpServer server;
        Responding f(server.port());
        f.work().pass.settings.mailing.messagesPerConnection = c.limit;
        for (const char* address :
             {"a@example.com", "b@example.com", "c@example.com", "d@example.com", "e@example.com"})
            EXPECT_EQ(f.Send("subscribe.msg9", U(address), ResponseKind::Welcome), QString());
        f.session().CloseSmtpConnection();
        EXPECT_EQ(server.Delivered().size(), 5) << c.limit;
        EXPECT_EQ(server.Connections(), c.connections) << "limit " << c.limit;
    }

    // The kit drops a connection on which a message was refused; the next message opens a new one and
    // counts from the start.
    testing::RefusingSmtpServer server;
    server.Refuse(U("gone@example.com"), -1);
    Responding f(server.port());
    f.work().pass.settings.mailing.messagesPerConnection = 2;
    for (const char* address : {"a@example.com", "gone@example.com", "b@example.com", "c@example.com"})
        f.Send("subscribe.msg9", U(address), ResponseKind::Welcome);
    f.session().CloseSmtpConnection();
    EXPECT_EQ(server.Delivered(), (QStringList{U("a@example.com"), U("b@example.com"), U("c@example.com")}));
    EXPECT_EQ(server.Connections(), 2);
}

} // namespace
} // namespace calvetta::service
