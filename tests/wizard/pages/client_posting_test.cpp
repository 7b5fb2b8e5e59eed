// The whole way of a client account: a regular list made by its summary page, with its mailbox on the
// real Dovecot and its mail going to an smtp-sink; a client account for it made by the client sheet;
// then the client's message with the send password in its subject, delivered to the list's mailbox,
// becomes a mailing of the list at the real service's next pass.
#include "platform/profile.h"
#include "storage/member_table.h"
#include "storage/recordsets.h"
#include "support/mail_servers.h"
#include "support/qt_print.h"
#include "support/service_run.h"
#include "wizard/pages/client_sheet.h"
#include "wizard/pages/new_list_sheet.h"
#include "wizard/pages/page_answers.h"
#include "wizard/pages/wizard_world.h"
#include "wizard/whats_next.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>

namespace calvetta::testing {
namespace {

const QString kClientAddress = QStringLiteral("carla@example.org");

void ExpectClosed(QWizard& sheet)
{
    ASSERT_TRUE(WaitFor([&] { return !sheet.isVisible(); }));
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

TEST(ClientPosting, AnAccountMadeByTheSheetPostsAMailingToTheList)
{
    WizardWorld world;
    for (const char* folder : {"sync", "archive"})
        QDir().mkpath(world.DataFolder(QLatin1String(folder)));
    const QString shipped = QStringLiteral(CALVETTA_PROGRAM_FOLDER "/default/");
    for (const QString& name : QDir(shipped).entryList(QDir::Files))
        QFile::copy(shipped + name, world.DataFolder(QStringLiteral("default/")) + name);
    DovecotServer& dovecot = DovecotServer::Shared().Trusted();
    const TestAccount mailbox = dovecot.NewAccount();
    SmtpSink sink;
    wizard::HideWhatsNext(world.LocalSettings());

    // The list, as the pages before the summary leave it.
    QString listId, memberTable;
    {
        wizard::NewListSheet sheet(world.run);
        wizard::NewListData& data = sheet.data();
        data.draft.name = QStringLiteral("Jazz");
        data.draft.address = mailbox.address;
        data.draft.processIncoming = true;
        data.servers.incoming = {QLatin1String(kMailHost), mailbox.user, mailbox.password,
                                 wizard::MailboxType::Imap, dovecot.imapPort()};
        data.servers.outgoing = {
            QLatin1String(kMailHost), storage::SmtpMode::Login, sink.port(), false, {}, {}};
        sheet.setStartId(wizard::RegularSummaryPage);
        sheet.show();
        Finish(sheet);
        ExpectClosed(sheet);
        listId = data.createdListId;
        memberTable = data.createdMemberTable;
    }
    ASSERT_FALSE(listId.isEmpty());
    {
        const auto database = world.OpenDatabase();
        storage::Database(*database).SetMemberStatus(memberTable, QStringLiteral("ann@example.org"),
                                                     storage::MemberStatus::Active, 0);
    }

    // The client, chosen by the list's name.
    QString sendPassword;
    {
        wizard::ClientSheet sheet(world.run);
        sheet.show();
        auto& lists = Find<QComboBox>(sheet, "listCombo");
        ASSERT_TRUE(WaitFor([&] { return lists.count() == 1; }));
        lists.setCurrentIndex(0);
        Type(sheet, "clientNameEdit", QStringLiteral("Carla"));
        Type(sheet, "clientEmailEdit", kClientAddress);
        Next(sheet);
        sendPassword = Find<QLineEdit>(sheet, "sendPasswordEdit").text();
        Next(sheet);
        Finish(sheet);
        ExpectClosed(sheet);
    }
    world.CommandFileRequest();

    dovecot.Deliver(mailbox,
                    QStringLiteral("From: Carla <%1>\r\nTo: %2\r\nSubject: Autumn concerts %3\r\n"
                                   "Date: Tue, 5 Mar 2024 09:30:00 +0100\r\n"
                                   "Message-ID: <autumn-1@example.org>\r\nMIME-Version: 1.0\r\n"
                                   "Content-Type: text/plain; charset=utf-8\r\n\r\nDear members,\r\n")
                        .arg(kClientAddress, mailbox.address, sendPassword)
                        .toUtf8());
    // No timed passes: the one that takes the client's message is asked for.
    Profile(world.DataFolder(QStringLiteral("config9.brenik")))
        .Write(QStringLiteral("TIMER"), QStringLiteral("INTERVAL"), QStringLiteral("0"));
    ServiceRun service(world.LocalSettings(), world.DataFolder());
    service.Start();
    ASSERT_TRUE(service.WaitForPrompt()) << service.Output();
    ASSERT_TRUE(service.Pass()) << service.Output();

    const auto database = world.OpenDatabase();
    storage::ATASKS tasks(*database);
    ASSERT_TRUE(tasks.Open());
    ASSERT_FALSE(tasks.IsEOF()) << "no mailing was made; the service said:\n" << service.Output();
    EXPECT_EQ(tasks.LISTID, listId);
    EXPECT_EQ(tasks.SUBJECT, QStringLiteral("Autumn concerts"));
    tasks.MoveNext();
    EXPECT_TRUE(tasks.IsEOF());
}

} // namespace
} // namespace calvetta::testing
