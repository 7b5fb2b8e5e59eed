// Client accounts: the row as the service reads it, the default passwords' form, and a refusal that
// comes back as its reason.
#include "platform/profile.h"
#include "storage/command_file.h"
#include "storage/recordsets.h"
#include "support/qt_print.h"
#include "support/temp_folder.h"
#include "support/test_database.h"
#include "wizard/client_account.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace calvetta::wizard {
namespace {

using testing::Backend;

class ClientAccountTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override { m_database = testing::MakeTestDatabase(GetParam()); }
    db::Connection& connection() { return *m_database.connection; }

    static ClientDraft Draft(bool enabled)
    {
        ClientDraft draft;
        draft.listId = QStringLiteral("5E6F7A8B1DA0F00");
        draft.listName = QStringLiteral("News");
        draft.name = QStringLiteral("Editor");
        draft.email = QStringLiteral(" Editor@Example.ORG");
        draft.sendPassword = QStringLiteral("S1234ABCD");
        draft.testPassword = QStringLiteral("TP99");
        draft.enabled = enabled;
        draft.sendReport = false;
        return draft;
    }

    testing::TestDatabase m_database;
};

TEST_P(ClientAccountTest, RowIsScrambledWithTheListIdAsTheServiceReadsIt)
{
    ASSERT_TRUE(storage::AUSERDB::CreateTable(connection()));
    for (const bool enabled : {true, false}) {
        const QString userId = enabled ? QStringLiteral("U1") : QStringLiteral("U2");
        const CreationOutcome outcome = CreateClientAccount(connection(), Draft(enabled), userId);
        ASSERT_TRUE(outcome.created()) << (outcome.detail).toStdString();
    }

    storage::AUSERDB users(connection());
    ASSERT_TRUE(users.OpenTable());
    int seen = 0;
    for (; !users.IsEOF(); users.MoveNext(), ++seen) {
        const auto decode = [&](const QString& stored) {
            EXPECT_TRUE(stored.startsWith(QLatin1String("@@"))) << (stored).toStdString();
            return storage::AUSERDB::Scramble(stored, storage::ScrambleDirection::Decode, users.LISTID);
        };
        EXPECT_EQ(users.LISTID, QStringLiteral("5E6F7A8B1DA0F00"));
        EXPECT_EQ(decode(users.EMAIL), QStringLiteral(" Editor@Example.ORG")); // exactly as typed
        EXPECT_EQ(decode(users.SUBJECT_SEND), QStringLiteral("S1234ABCD"));
        EXPECT_EQ(decode(users.SUBJECT_TESTP), QStringLiteral("TP99"));
        EXPECT_TRUE(users.SUBJECT_TESTD.isEmpty());
        EXPECT_EQ(users.USTATUS, users.USERID == QStringLiteral("U1") ? 9 : 0);
        EXPECT_EQ(users.SENDREP, 0);
        EXPECT_EQ(users.SENDSEND, 1);
    }
    EXPECT_EQ(seen, 2);
}

TEST_P(ClientAccountTest, MissingTableIsARefusalWithItsReason)
{
    const CreationOutcome outcome = CreateClientAccount(connection(), Draft(true), QStringLiteral("U1"));
    EXPECT_FALSE(outcome.created());
    EXPECT_EQ(outcome.refusal, Refusal::TableNotOpened);
}

TEST_P(ClientAccountTest, FinishRefusesAnUnopenedLinkAndLeavesTheCommandFileAlone)
{
    testing::TempFolder folder;
    const QString local = folder.Path(QStringLiteral("local9.brenik"));
    Profile(local).Write(QStringLiteral("TAVO"), QStringLiteral("DATADIR"), folder.Path());
    ASSERT_TRUE(storage::AUSERDB::CreateTable(connection()));
    Profile(local).Write(QStringLiteral("TAVO"), QStringLiteral("DBLINK"), m_database.connectString);
    ASSERT_TRUE(FinishClientAccount(local, Draft(true)).created());
    EXPECT_EQ(storage::CommandFile(folder.Path()).TakeGuiCommand(), storage::GuiCommand::RefreshAll);

    Profile(local).Write(QStringLiteral("TAVO"), QStringLiteral("DBLINK"), QString());
    EXPECT_EQ(FinishClientAccount(local, Draft(true)).refusal, Refusal::DatabaseNotOpened);
    EXPECT_TRUE(storage::CommandFile(folder.Path()).TakeGuiCommand().isEmpty());
}

TEST_P(ClientAccountTest, ListsAreOfferedInChainOrderAndChosenAgainByTheirWholeName)
{
    ASSERT_TRUE(storage::ALISTDB::CreateTable(connection()));
    for (const char* name : {"News Letter", "News"}) {
        storage::ALISTDB lists(connection());
        ASSERT_TRUE(lists.OpenTable());
        lists.AddNew();
        lists.LISTID = QLatin1String(name).left(4) + QString::number(qstrlen(name));
        lists.LISTNAME = QLatin1String(name);
        ASSERT_TRUE(lists.Update());
    }
    testing::TempFolder folder;
    const std::vector<ListChoice> choices =
        LoadListChoices(connection(), folder.Path(QStringLiteral("local9.brenik")));
    ASSERT_EQ(choices.size(), 2u);
    // The chain holds the rows in reverse order; the row order itself is the database's, so only the
    // exact names are relied on here.
    const int news = ChoiceIndexOf(choices, {{}, QStringLiteral("News")});
    ASSERT_GE(news, 0);
    EXPECT_EQ(choices[static_cast<std::size_t>(news)].name, QStringLiteral("News"));
    EXPECT_EQ(ChoiceIndexOf(choices, {{}, QStringLiteral("News Letter")}), 1 - news);
    EXPECT_EQ(ChoiceIndexOf(choices, {{}, QStringLiteral("Gone")}), -1);
    // Once known, the identifier decides, so two lists of one name stay apart.
    const std::vector<ListChoice> twins{{QStringLiteral("A1"), QStringLiteral("News")},
                                        {QStringLiteral("B2"), QStringLiteral("News")}};
    EXPECT_EQ(ChoiceIndexOf(twins, {QStringLiteral("B2"), QStringLiteral("News")}), 1);
    EXPECT_EQ(ChoiceIndexOf(twins, {QStringLiteral("C3"), QStringLiteral("News")}), -1);
}

INSTANTIATE_TEST_SUITE_P(Backends, ClientAccountTest, testing::kAllBackends, testing::BackendName);

TEST(ClientDraft, NextNeedsAListANameAndAnAddressButNoDescription)
{
    ClientDraft draft;
    draft.listId = QStringLiteral("1");
    draft.listName = QStringLiteral("News");
    draft.name = QStringLiteral(" ");
    EXPECT_FALSE(draft.Complete());
    draft.email = QStringLiteral("a@b");
    EXPECT_TRUE(draft.Complete()); // a blank is a name: nothing is trimmed
    draft.listId.clear();
    EXPECT_FALSE(draft.Complete());
}

TEST(DefaultSubjectPasswords, KeepTheirFormButDifferFromSheetToSheet)
{
    const SubjectPasswords first = DefaultSubjectPasswords();
    const SubjectPasswords second = DefaultSubjectPasswords();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^S[0-9A-F]{1,8}$")).match(first.send).hasMatch())
        << (first.send).toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^TP[0-9A-F]{1,8}$")).match(first.test).hasMatch())
        << (first.test).toStdString();
    // Two sheets opened in the same second no longer share their passwords.
    EXPECT_NE(first.send + first.test, second.send + second.test);
}

} // namespace
} // namespace calvetta::wizard
