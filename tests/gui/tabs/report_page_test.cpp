// The report page made from a template: the percentages of the edge cases, every value escaped, the
// placeholders of a list or client that is gone left standing, and what a template's first character does.
#include "gui/tabs/mailing_tabs_fixture.h"
#include "gui/tabs/report_page.h"

namespace calvetta::testing {
namespace {

const QString kFigures = U("<p>##TOTAL## ##DELIVERED## ##UNSENT## ##PROCTOTAL## ##PROCERROR## | "
                           "##DELIVEREDPRC## [##DELIVEREDPRCDET##] "
                           "##UNSENTPRC## [##UNSENTPRCDET##]</p>");

storage::TaskRow Counted(int recipients, int sent, int errors)
{
    storage::TaskRow task = Mailing(U("T1"), U("L1"), TaskStatus::Finished, 0);
    task.RECIPS = recipients;
    task.SENT = sent;
    task.ERRORS = errors;
    return task;
}

TEST(ReportPage, FiguresAndPercentages)
{
    struct Case
    {
        int recipients, sent, errors;
        const char* page;
    } const cases[] = {
        {1000, 1000, 0, "<p>1000 1000 0 1000 0 | 100% [100.0000%] 0% []</p>"},
        {3, 1, 0, "<p>3 1 2 1 0 | 33% [33.3333%] 67% [66.6667%]</p>"},
        {0, 0, 0, "<p>0 0 0 0 0 | 0% [] 0% []</p>"},
        {200, 200, 5, "<p>200 195 5 200 5 | 97% [97.5000%] 3% [2.5000%]</p>"},
        {4, 4, 4, "<p>4 0 4 4 4 | 0% [] 100% [100.0000%]</p>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gui::BuildReportPage(kFigures, Counted(c.recipients, c.sent, c.errors), nullptr, nullptr),
                  U(c.page))
            << c.recipients << "/" << c.sent << "/" << c.errors;
}

TEST(ReportPage, ValuesFromOutsideAreEscapedAndTimesFollowTheDates)
{
    storage::TaskRow task = Counted(1, 1, 0);
    task.SUBJECT = U("<script>alert(1)</script> Fish & \"Chips\"");
    task.MSGDESC = U("a < b");
    task.START_DATE = task.END_DATE = QDateTime(QDate(2024, 3, 5), QTime(14, 3, 9)).toSecsSinceEpoch();
    task.END_DATE += 86400 + 2 * 3600 + 3 * 60 + 4;
    storage::CListRecord list;
    list.main.name = U("Jazz & Blues");
    const QString page = gui::BuildReportPage(U("<h1>##SUBJECT##</h1>##DESC## ##LISTNAME## ##SEND_MODE## "
                                                "##START_DATE## ##START_TIME## ##DURATION## "
                                                "##CLIENT_NAME##|##CLIENT_EMAIL##|##CLIENT_DESC##|"),
                                              task, &list, nullptr);
    EXPECT_EQ(page, U("<h1>&lt;script&gt;alert(1)&lt;/script&gt; Fish &amp; &quot;Chips&quot;</h1>a &lt; b "
                      "Jazz &amp; Blues External SMTP Server 05 Mar 2024 14:03:09 1d, 02h, 03m, 04s "
                      "Calvetta| | |"));
}

TEST(ReportPage, AListOrClientThatIsGoneLeavesItsPlaceholders)
{
    storage::TaskRow task = Counted(1, 1, 0);
    task.USERID = U("U7");
    const QString shown = U("<p>##LISTNAME## ##SEND_MODE## ##CLIENT_NAME## ##CLIENT_EMAIL##</p>");
    EXPECT_EQ(gui::BuildReportPage(shown, task, nullptr, nullptr), shown);

    storage::UserRow client;
    client.LISTID = U("L1");
    client.USERNAME = U("Ann <Club>");
    client.EMAIL = U("ann@example.org");
    EXPECT_EQ(gui::BuildReportPage(U("<p>##CLIENT_NAME## ##CLIENT_EMAIL##</p>"), task, nullptr, &client),
              U("<p>Ann &lt;Club&gt; ann@example.org</p>"));
}

TEST(ReportPage, TheFirstCharacterIsDroppedUnlessItOpensATag)
{
    const storage::TaskRow task = Counted(1, 1, 0);
    EXPECT_EQ(gui::BuildReportPage(U("x<p>##TOTAL##</p>  \r\n\r\n"), task, nullptr, nullptr), U("<p>1</p>"));
    EXPECT_EQ(gui::BuildReportPage(U("ok"), task, nullptr, nullptr), U("ok"));
}

TEST(ReportPage, WrittenFromTheTemplateWithoutItsMarkAndWithCrLf)
{
    GuiWorld world;
    StoreTask(world.database(), Counted(3, 1, 0));
    QFile templateFile(gui::ReportTemplatePath(world.Data()));
    ASSERT_TRUE(templateFile.open(QIODevice::WriteOnly));
    templateFile.write("\xEF\xBB\xBF<html>\n<p>##TOTAL## ##LISTNAME##</p>\n</html>\n");
    templateFile.close();

    const gui::WrittenReportPage written =
        gui::WriteReportPage(world.database(), world.state->lists, world.Data(), U("T1"), U("n/a"));
    ASSERT_EQ(written.outcome, gui::WrittenReportPage::Outcome::Written);
    EXPECT_EQ(written.listText, U("n/a"));
    QFile page(gui::ReportPagePath(world.Data(), U("T1")));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_EQ(page.readAll(), QByteArray("<html>\r\n<p>3 ##LISTNAME##</p>\r\n</html>"));

    EXPECT_EQ(
        gui::WriteReportPage(world.database(), world.state->lists, world.Data(), U("T9"), U("n/a")).outcome,
        gui::WrittenReportPage::Outcome::NoMailing);
    QFile::remove(gui::ReportTemplatePath(world.Data()));
    EXPECT_EQ(
        gui::WriteReportPage(world.database(), world.state->lists, world.Data(), U("T1"), U("n/a")).outcome,
        gui::WrittenReportPage::Outcome::NoTemplate);
}

} // namespace
} // namespace calvetta::testing
