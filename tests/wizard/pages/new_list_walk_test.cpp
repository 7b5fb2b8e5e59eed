// A regular list made the way a user makes it: every page of its path clicked in order, the mailbox's
// login test and the SMTP probe run against the real Dovecot, and the list row read back as the
// service will read it.
#include "storage/list_chain.h"
#include "storage/recordsets.h"
#include "support/mail_servers.h"
#include "wizard/pages/new_list_sheet.h"
#include "wizard/pages/outgoing_server_page.h"
#include "wizard/pages/page_answers.h"
#include "wizard/pages/server_pages.h"
#include "wizard/pages/wizard_world.h"
#include "wizard/whats_next.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QRadioButton>

namespace calvetta::testing {
namespace {

using wizard::NewListPage;

class NewListWalk : public ServerPages
{};

TEST_P(NewListWalk, EveryPageOfARegularListToAListThatTheServiceCanUse)
{
    DovecotServer& dovecot = DovecotServer::Shared().Trusted();
    const TestAccount mailbox = dovecot.NewAccount();
    wizard::HideWhatsNext(world.LocalSettings());
    Open(wizard::ListNamePage);

    Type(sheet, "listNameEdit", QStringLiteral("Neighbours"));
    Type(sheet, "descriptionEdit", QStringLiteral("News of the street"));
    world.Shoot(sheet, QStringLiteral("walk-0-name"));
    Next(sheet);

    ASSERT_EQ(sheet.currentId(), wizard::ListAddressPage);
    Type(sheet, "addressEdit", QStringLiteral(" ") + mailbox.address.toUpper() + QStringLiteral(" "));
    Type(sheet, "friendlyNameEdit", QStringLiteral("Our street"));
    Button(sheet, "autodetectCheck").click(); // no provider runs loopback
    Next(sheet);

    ASSERT_EQ(sheet.currentId(), wizard::IncomingServerPage);
    Type(sheet, "incomingServerEdit", QLatin1String(kMailHost));
    Choose("mailboxTypeCombo", static_cast<int>(wizard::MailboxType::ImapTls));
    Type(sheet, "incomingPortEdit", QString::number(dovecot.imapsPort()));
    Type(sheet, "incomingUserEdit", mailbox.user);
    EXPECT_FALSE(NextEnabled()) << "a mailbox needs its password";
    Type(sheet, "incomingPasswordEdit", mailbox.password);
    Button(sheet, "testLoginButton").click();
    EXPECT_EQ(WaitForBox(), T(wizard::Text::MailboxLoginSucceeded));
    ASSERT_TRUE(WaitUntilIdle());
    Next(sheet);

    ASSERT_EQ(sheet.currentId(), wizard::IncomingHandlingPage);
    EXPECT_TRUE(Button(sheet, "processIncomingCheck").isChecked());
    Next(sheet);

    ASSERT_EQ(sheet.currentId(), wizard::OutgoingServerPage);
    EXPECT_TRUE(Button(sheet, "sameCredentialsCheck").isChecked());
    auto& outgoing = static_cast<wizard::Wizard3a&>(Current());
    outgoing.probePorts = {dovecot.submissionsPort(), dovecot.submissionPort(), ClosedPort()};
    Type(sheet, "outgoingServerEdit", QLatin1String(kMailHost));
    Button(sheet, "testSmtpButton").click();
    ASSERT_TRUE(WaitUntilIdle());
    world.Shoot(sheet, QStringLiteral("walk-4-probed"));
    EXPECT_EQ(data.servers.outgoing.mode, storage::SmtpMode::Ssl);
    EXPECT_EQ(data.servers.outgoing.port, dovecot.submissionsPort());
    Next(sheet);

    ASSERT_EQ(sheet.currentId(), wizard::ListKindPage);
    EXPECT_TRUE(Find<QRadioButton>(sheet, "regularListRadio").isChecked());
    Next(sheet);

    ASSERT_EQ(sheet.currentId(), wizard::CustomFieldsPage);
    Type(sheet, "fieldEdit", QStringLiteral("Home town"));
    Button(sheet, "addFieldButton").click();
    Next(sheet);

    ASSERT_EQ(sheet.currentId(), wizard::RegularSummaryPage);
    world.Shoot(sheet, QStringLiteral("walk-7-summary"));
    Finish(sheet);
    ASSERT_TRUE(WaitFor([&] { return !sheet.isVisible(); }));
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(world.CommandFileRequest(), QStringLiteral("UA"));

    // The list as the service reads it: the credentials come back from their scrambled columns.
    const auto database = world.OpenDatabase();
    storage::CListChain chain;
    ASSERT_TRUE(chain.LoadAll(*database, world.LocalSettings(), storage::ListLoadOptions::Wizard()));
    ASSERT_EQ(chain.records().size(), 1u);
    const storage::CListRecord& list = chain.records().front();
    EXPECT_EQ(list.main.identifier, data.createdListId);
    EXPECT_EQ(list.main.name, QStringLiteral("Neighbours"));
    EXPECT_EQ(list.main.address, mailbox.address.toLower());
    EXPECT_EQ(list.main.friendlyName, QStringLiteral("Our street"));
    EXPECT_EQ(list.main.active, 1);
    EXPECT_EQ(list.pop.server, QLatin1String(kMailHost));
    EXPECT_EQ(list.pop.port, dovecot.imapsPort());
    EXPECT_TRUE(list.pop.imap && list.pop.ssl);
    EXPECT_EQ(list.pop.user, mailbox.user);
    EXPECT_EQ(list.pop.password, mailbox.password);
    EXPECT_EQ(list.smtp.mode, static_cast<int>(storage::SmtpMode::Ssl));
    EXPECT_EQ(list.smtp.port, dovecot.submissionsPort());
    EXPECT_EQ(list.smtp.user, mailbox.user);
    EXPECT_EQ(list.smtp.password, mailbox.password);
    EXPECT_EQ(list.ext.fieldNames, QStringList({QStringLiteral("Name"), QStringLiteral("Home_town")}));
    EXPECT_TRUE(database->TableExists(list.memberTable));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, NewListWalk, ::testing::Values(Language::English, Language::German));

} // namespace
} // namespace calvetta::testing
