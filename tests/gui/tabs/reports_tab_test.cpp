// The reports tab clicked as the administrator uses it: the reports of all lists or of one with their
// results and details, retry unsent, the report page, and the delete wizard with each of its choices.
#include "gui/tabs/delete_report_page.h"
#include "gui/tabs/mailing_tabs_fixture.h"
#include "gui/tabs/report_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QWizard>

namespace calvetta::testing {
namespace {

class ReportsTabTest : public MailingTabsTest
{
protected:
    void SetUp() override
    {
        StoreListRow(database(), U("L1"), U("Jazz"));
        StoreListRow(database(), U("L2"), U("Folk"));
        Store(U("R1"), U("L1"), kDay, 200, 200, 5);
        Store(U("R2"), U("L1"), kDay + 3600, 200, 200, 0);
        Store(U("R3"), U("L2"), kDay + 3600, 0, 0, 0);
        Store(U("R4"), U("L2"), kDay + 7200, 10, 4, 0);
        StoreTask(database(), Mailing(U("W1"), U("L1"), TaskStatus::Waiting, kDay));
        BuildTabs();
        world.state->SelectTab(gui::View::Reports);
    }

    void Store(const QString& id, const QString& list, std::int64_t start, int recipients, int sent,
               int errors)
    {
        storage::TaskRow task = Mailing(id, list, TaskStatus::Finished, start);
        task.RECIPS = recipients;
        task.SENT = sent;
        task.ERRORS = errors;
        task.END_DATE = start + 86400 + 2 * 3600 + 3 * 60 + 4;
        StoreTask(database(), task);
        for (const char* ending : {".eml", ".mdb", ".mdb-wal", ".mdb-shm", ".mdb-journal", ".fil"})
            ASSERT_TRUE(
                WriteTextLines(world.Data(QStringLiteral("send/") + id + QLatin1String(ending)), {id}));
    }

    bool HasFiles(const QString& id) const
    {
        for (const QString& file : gui::ReportFiles(world.Data(), id))
            if (QFile::exists(file))
                return true;
        return false;
    }

    std::int32_t Status(const QString& id) { return StoredTask(database(), id).STATUS; }

    // Clicks delete report and, in the wizard that opens, the choice, the confirmation box when asked, and
    // Finish; a second Finish is a Cancel when the first was refused.
    void DeleteWith(const char* choice, bool confirm)
    {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* wizard = qobject_cast<QWizard*>(QApplication::activeModalWidget());
            ASSERT_NE(wizard, nullptr);
            seen = true;
            ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard));
            auto* box = wizard->findChild<QCheckBox*>(U("confirmDeleteBox"));
            wizard->findChild<QRadioButton*>(U(choice))->click();
            const bool asked = box->isVisible();
            EXPECT_EQ(asked, std::string(choice) != "deleteSelectedChoice");
            if (asked && confirm)
                box->click();
            wizard->button(QWizard::FinishButton)->click();
            if (wizard->isVisible())
                wizard->reject();
        });
        ClickLink(reports, Text(Text::DeleteReportLink));
        EXPECT_TRUE(seen);
    }

    static inline const std::int64_t kDay = QDateTime(QDate(2024, 3, 5), QTime(9, 0)).toSecsSinceEpoch();
};

TEST_F(ReportsTabTest, ListsTheReportsWithTheirResultsAndFollowsTheListFilter)
{
    auto rows = Rows(reports->mainList());
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows.at(U("R1")),
              (QStringList{gui::ListTimeText(kDay), U("Mailing R1"), U("Jazz"), U("195/200"), U("R1")}));
    EXPECT_EQ(rows.at(U("R2"))[3], Text(Text::ReportAllDelivered));
    EXPECT_EQ(rows.at(U("R3"))[3], Text(Text::ReportNoRecipients));
    EXPECT_EQ(rows.at(U("R4"))[3], U("4/10"));

    auto* filter = reports->findChild<QComboBox*>(U("reportsListFilter"));
    ASSERT_EQ(filter->count(), 3);
    filter->setCurrentIndex(filter->findText(U("Folk")));
    rows = Rows(reports->mainList());
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows.contains(U("R3")) && rows.contains(U("R4")));
}

TEST_F(ReportsTabTest, DetailsFollowTheSelectionAndNeverKeepAnotherReportsValues)
{
    storage::AUSERDB clients(database());
    ASSERT_TRUE(clients.OpenTable());
    clients.AddNew();
    clients.USERID = U("U7");
    clients.LISTID = U("L1");
    clients.USERNAME = U("Ann");
    clients.EMAIL = storage::Scramble(U("ann@example.org"), storage::ScrambleDirection::Encode, U("L1"));
    ASSERT_TRUE(clients.Update());
    storage::TaskRow submitted = Mailing(U("R5"), U("GONE"), TaskStatus::Finished, kDay);
    submitted.USERID = U("U7");
    StoreTask(database(), submitted);
    reports->Refresh();

    ClickRow(reports->mainList(), U("R1"));
    gui::DetailsList* details = reports->details();
    EXPECT_EQ(details->Value(gui::kDetailList), U("Jazz"));
    EXPECT_EQ(details->Value(gui::kDetailRecipientCount), U("200"));
    EXPECT_EQ(details->Value(gui::kDetailDelivered), U("195"));
    EXPECT_EQ(details->Value(gui::kDetailDuration), U("1d, 02h, 03m, 04s"));
    EXPECT_EQ(details->Value(gui::kDetailStart), U("05 Mar 2024 09:00:00"));
    EXPECT_EQ(details->Value(gui::kDetailClient), U("Calvetta"));

    ClickRow(reports->mainList(), U("R5"));
    EXPECT_EQ(details->Value(gui::kDetailList), Text(Text::Missing)) << "not the list of the report before";
    EXPECT_EQ(details->Value(gui::kDetailRecipients), U("ALL"));
    EXPECT_EQ(details->Value(gui::kDetailClient), U("Ann [ann@example.org]"));

    reports->mainList()->clearSelection();
    for (int row = 0; row < gui::kReportDetailRows; ++row)
        EXPECT_EQ(details->Value(row), Text(Text::Missing));
}

TEST_F(ReportsTabTest, RetryUnsentPutsTheReportBackAmongTheTasks)
{
    ClickRow(reports->mainList(), U("R4"));
    world.dialogs.answers = {widgets::Answer::Yes};
    ClickLink(reports, Text(Text::RetryUnsentLink));

    EXPECT_EQ(LastBox()->text, Text(Text::AskRetryUnsent));
    const storage::TaskRow task = StoredTask(database(), U("R4"));
    EXPECT_EQ(task.STATUS, static_cast<std::int32_t>(TaskStatus::Waiting));
    EXPECT_EQ(task.SENT, 4) << "the counts stay";
    EXPECT_LE(task.SEND_DATE, Clock::NowSeconds()) << "due again at once";
    EXPECT_TRUE(HasFiles(U("R4"))) << "the job database stays for the rest of the recipients";
    EXPECT_FALSE(Rows(reports->mainList()).contains(U("R4")));
    EXPECT_TRUE(Rows(tasks->mainList()).contains(U("R4")));
    EXPECT_EQ(LastLogLine(), world.state->texts.Format(Text::LogRetryUnsent, {U("Mailing R4")}));
}

TEST_F(ReportsTabTest, ShowReportWritesThePageOfTheSelectedReport)
{
    QFile::copy(QStringLiteral(CALVETTA_PROGRAM_FOLDER "/default/report9.html"),
                gui::ReportTemplatePath(world.Data()));
    storage::TaskRow hostile =
        Mailing(U("R6"), U("L1"), TaskStatus::Finished, kDay, U("<script>x()</script> & more"));
    StoreTask(database(), hostile);
    reports->Refresh();
    ClickRow(reports->mainList(), U("R6"));
    QTest::keyClick(reports->mainList(), Qt::Key_Return);

    QFile page(gui::ReportPagePath(world.Data(), U("R6")));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << "double-click or Enter shows the report";
    const QString html = QString::fromUtf8(page.readAll());
    EXPECT_TRUE(html.contains(U("&lt;script&gt;x()&lt;/script&gt; &amp; more")));
    EXPECT_FALSE(html.contains(U("<script>")));
    EXPECT_FALSE(html.contains(U("##"))) << html.toStdString();
    EXPECT_TRUE(world.dialogs.shown.empty());

    QFile::remove(gui::ReportTemplatePath(world.Data()));
    ClickLink(reports, Text(Text::ShowReportLink));
    ASSERT_NE(LastBox(), nullptr);
    EXPECT_TRUE(LastBox()->text.contains(U("report9.html")));
}

TEST_F(ReportsTabTest, CustomizeWithoutAnEditorWarnsAndWithOneStartsIt)
{
    ClickLink(reports, Text(Text::CustomizeReportLink));
    ASSERT_NE(LastBox(), nullptr);
    EXPECT_EQ(LastBox()->severity, widgets::Severity::Warning);
    EXPECT_EQ(LastBox()->text, Text(Text::NoExternalEditor));

    // An editor whose path has a blank and capitals, given the template as its one argument.
    const QString editor = world.Data(U("My Editor"));
    const QString seen = world.Data(U("seen.txt"));
    QFile script(editor);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '%1'\n").arg(seen).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(QFileInfo(world.state->settings.localSettingsPath).absolutePath());
    ASSERT_TRUE(
        Profile(world.state->settings.localSettingsPath).Write(U("EDITOR"), U("EXTEDITOR"), U(" ") + editor));
    world.dialogs.shown.clear();
    ClickLink(reports, Text(Text::CustomizeReportLink));
    EXPECT_TRUE(world.dialogs.shown.empty())
        << (world.dialogs.shown.empty() ? "" : LastBox()->text.toStdString());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(seen), 10000);
    QTest::qWait(100);
    EXPECT_EQ(ReadTextFile(seen).value_or(QString()), U("1|") + gui::ReportTemplatePath(world.Data()));
}

TEST_F(ReportsTabTest, DeletingTheSelectedReportNeedsNoConfirmation)
{
    ClickRow(reports->mainList(), U("R1"));
    DeleteWith("deleteSelectedChoice", false);
    EXPECT_EQ(Status(U("R1")), static_cast<std::int32_t>(TaskStatus::ReportDeleted));
    EXPECT_FALSE(HasFiles(U("R1"))) << "message, job database and its side files";
    EXPECT_TRUE(QFile::exists(world.Data(U("send/R1.fil"))));
    EXPECT_EQ(Status(U("R2")), static_cast<std::int32_t>(TaskStatus::Finished));
    EXPECT_TRUE(HasFiles(U("R2")));
    EXPECT_FALSE(Rows(reports->mainList()).contains(U("R1")));
    EXPECT_EQ(LastLogLine(), world.state->texts.Format(Text::LogReportDeleted, {U("Mailing R1"), U("Jazz")}));
    EXPECT_EQ(reports->details()->Value(0), Text(Text::Missing));
}

TEST_F(ReportsTabTest, AWiderChoiceWithoutConfirmationDeletesNothing)
{
    ClickRow(reports->mainList(), U("R1"));
    DeleteWith("deleteAllChoice", false);
    ASSERT_NE(LastBox(), nullptr);
    EXPECT_EQ(LastBox()->text, Text(Text::DeleteNotConfirmed));
    for (const char* id : {"R1", "R2", "R3", "R4"})
        EXPECT_EQ(Status(U(id)), static_cast<std::int32_t>(TaskStatus::Finished)) << id;
    EXPECT_TRUE(world.state->logLines().isEmpty());
}

struct DeleteCase
{
    const char* choice;
    const char* selected;
    std::vector<const char*> deleted, kept;
};

class ReportsDeleteTest : public ReportsTabTest, public ::testing::WithParamInterface<DeleteCase>
{};

INSTANTIATE_TEST_SUITE_P(Choices, ReportsDeleteTest,
                         ::testing::Values(DeleteCase{"deleteListChoice", "R1", {"R1", "R2"}, {"R3", "R4"}},
                                           // R3 began at the same time as R2: it goes too.
                                           DeleteCase{"deleteOlderChoice", "R2", {"R1", "R2", "R3"}, {"R4"}},
                                           DeleteCase{"deleteAllChoice", "R4", {"R1", "R2", "R3", "R4"}, {}}),
                         [](const auto& info) { return std::string(info.param.choice); });

TEST_P(ReportsDeleteTest, AConfirmedWiderChoiceDeletesItsReports)
{
    const DeleteCase& c = GetParam();
    ClickRow(reports->mainList(), U(c.selected));
    DeleteWith(c.choice, true);
    for (const char* id : c.deleted) {
        EXPECT_EQ(Status(U(id)), static_cast<std::int32_t>(TaskStatus::ReportDeleted)) << id;
        EXPECT_FALSE(HasFiles(U(id))) << id;
    }
    for (const char* id : c.kept) {
        EXPECT_EQ(Status(U(id)), static_cast<std::int32_t>(TaskStatus::Finished)) << id;
        EXPECT_TRUE(HasFiles(U(id))) << id;
    }
    EXPECT_EQ(Status(U("W1")), static_cast<std::int32_t>(TaskStatus::Waiting));
    EXPECT_EQ(reports->mainList()->topLevelItemCount(), static_cast<int>(c.kept.size()));
}

TEST_F(ReportsTabTest, AFailedDeletionIsReportedAndLeavesEveryReport)
{
    RefuseTaskUpdates(database());
    ClickRow(reports->mainList(), U("R1"));
    DeleteWith("deleteListChoice", true);
    ASSERT_NE(LastBox(), nullptr);
    EXPECT_EQ(LastBox()->severity, widgets::Severity::Error);
    EXPECT_TRUE(LastBox()->text.contains(U("disk full")));
    EXPECT_EQ(Status(U("R1")), static_cast<std::int32_t>(TaskStatus::Finished));
    EXPECT_TRUE(HasFiles(U("R1")) && HasFiles(U("R2")));
    EXPECT_TRUE(world.state->logLines().isEmpty());
}

} // namespace
} // namespace calvetta::testing
