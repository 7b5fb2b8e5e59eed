// The "Send Message" dialog and its subset builder, clicked as the administrator does: a mailing at once
// to every member and one to a subset built in the builder, which the real service then delivers with
// each member's values; a condition the service could not run is refused with the dialog left open and
// nothing written.
#include "editor/sending/schedule_dialog.h"
#include "editor/sending/sending_world.h"
#include "editor/sending/subsets_dialog.h"
#include "editor/subset_history.h"
#include "editor/window/editor_start.h"
#include "platform/profile.h"
#include "platform/text_file.h"
#include "support/file_size_limit.h"
#include "support/mail_servers.h"
#include "support/service_run.h"
#include "support/temp_folder.h"
#include "texts/editor_texts.h"

#include <map>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace calvetta::editor {
namespace {

using testing::EditorMember;
using testing::Language;
using testing::SendingWorld;

const std::vector<EditorMember> kMembers = {
    {QStringLiteral("ann@example.org"), QStringLiteral("Ann"), QStringLiteral("Bern")},
    {QStringLiteral("bea@example.org"), QStringLiteral("Bea"), QStringLiteral("Bern")},
    {QStringLiteral("cy@example.org"), QStringLiteral("Cy"), QStringLiteral("Oslo")},
};

storage::CTmsgMessage Draft()
{
    storage::CTmsgMessage message;
    message.m_strListId = testing::kListId;
    message.m_strListName = QStringLiteral("Jazz");
    message.m_strSubject = QStringLiteral("Autumn at the club");
    message.m_strDescription = QStringLiteral("autumn");
    message.m_strToForm = QStringLiteral("\"[First]\" <[EMAIL]>");
    message.m_strText = QStringLiteral("Hello [First] in [City]!");
    return message;
}

template <class Widget> Widget& Child(QWidget& window, const char* name)
{
    auto* child = window.findChild<Widget*>(QLatin1String(name));
    if (!child)
        throw std::runtime_error(std::string("no control ") + name);
    return *child;
}

// Near the left end: a radio button that its layout stretches takes clicks on its indicator and text only.
void Click(QWidget& window, const char* name)
{
    auto& button = Child<QAbstractButton>(window, name);
    QTest::mouseClick(&button, Qt::LeftButton, {},
                      QPoint(std::min(10, button.width() / 2), button.height() / 2));
}

SchedulingStart Start(SendingWorld& world)
{
    auto started = StartScheduling(world.LocalSettings(), world.SaveMessage(Draft()));
    if (!std::holds_alternative<SchedulingStart>(started))
        throw std::runtime_error("the scheduling did not start");
    return std::get<SchedulingStart>(std::move(started));
}

std::vector<storage::TaskRow> Tasks(SendingWorld& world)
{
    storage::ATASKS tasks(world.database());
    EXPECT_TRUE(tasks.OpenBySendDate());
    std::vector<storage::TaskRow> rows;
    for (; !tasks.IsEOF(); tasks.MoveNext())
        rows.push_back(tasks);
    return rows;
}

QStringList SendFolder(const SendingWorld& world)
{
    return QDir(world.DataFolder("send")).entryList(QDir::Files);
}

// Opens the builder from the dialog and builds "[City]='Bern'" in its first row.
void BuildBernSubset(QWidget& dialog)
{
    testing::WhenModalShows<SubsetsDialog>([](SubsetsDialog& builder) {
        auto& field = Child<QComboBox>(builder, "field1Box");
        field.setCurrentIndex(field.findText(QStringLiteral("[City]")));
        QTest::keyClicks(&Child<QLineEdit>(builder, "value1Edit"), QStringLiteral("Be'rn"));
        EXPECT_EQ(Child<QLineEdit>(builder, "conditionEdit").text(), QStringLiteral("[City]='Bern'"));
        Click(builder, "okButton");
    });
    Click(dialog, "queryBuilderButton");
}

TEST(ScheduleDialogTest, MailingsToAllMembersAndToABuiltSubsetReachTheirMembersWithTheirValues)
{
    SendingWorld world;
    testing::SmtpSink sink;
    world.StoreList(kMembers, sink.port());

    {
        SchedulingStart start = Start(world);
        ScheduleDialog dialog(world.context, start);
        dialog.show();
        EXPECT_EQ(Child<QLineEdit>(dialog, "listEdit").text(), QStringLiteral("Jazz"));
        EXPECT_FALSE(Child<QComboBox>(dialog, "subsetBox").isEnabled());
        // A day chosen and then given up: the mailing is due at once all the same.
        Click(dialog, "laterRadio");
        ASSERT_TRUE(Child<QDateEdit>(dialog, "dayEdit").isEnabled());
        Child<QDateEdit>(dialog, "dayEdit").setDate(QDate::currentDate().addDays(3));
        Click(dialog, "sendNowRadio");
        EXPECT_FALSE(Child<QDateEdit>(dialog, "dayEdit").isEnabled());
        Click(dialog, "sendButton");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    {
        SchedulingStart start = Start(world);
        ScheduleDialog dialog(world.context, start);
        dialog.show();
        Click(dialog, "subsetRadio");
        BuildBernSubset(dialog);
        EXPECT_EQ(Child<QComboBox>(dialog, "subsetBox").currentText(), QStringLiteral("[City]='Bern'"));
        Click(dialog, "sendButton");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    ASSERT_TRUE(world.dialogs.shown.empty()) << world.dialogs.shown.front().text.toStdString();
    ASSERT_EQ(Tasks(world).size(), 2u);
    EXPECT_EQ(ReadTextLines(SubsetHistory::PathFor(world.DataFolder(), testing::kListId)),
              QStringList{QStringLiteral("[City]='Bern'")});
    EXPECT_EQ(SendFolder(world).filter(QStringLiteral(".fil")).size(), 1);

    testing::ServiceRun service(world.LocalSettings(), world.DataFolder());
    service.Start();
    ASSERT_TRUE(service.WaitForPrompt()) << service.Output();
    const auto finished = [&] {
        const auto tasks = Tasks(world);
        return std::all_of(tasks.begin(), tasks.end(), [](const storage::TaskRow& task) {
            return task.STATUS == static_cast<std::int32_t>(storage::TaskStatus::Finished);
        });
    };
    ASSERT_TRUE(testing::WaitUntil(finished)) << service.Output();

    std::map<QString, std::vector<QByteArray>> received;
    for (const testing::SinkMessage& mail : sink.ParsedMessages())
        received[mail.recipients.value(0)].push_back(mail.message);
    EXPECT_EQ(received[QStringLiteral("ann@example.org")].size(), 2u);
    EXPECT_EQ(received[QStringLiteral("bea@example.org")].size(), 2u);
    ASSERT_EQ(received[QStringLiteral("cy@example.org")].size(), 1u);
    EXPECT_TRUE(received[QStringLiteral("cy@example.org")].front().contains("Hello Cy in Oslo!"));
    for (const QByteArray& mail : received[QStringLiteral("bea@example.org")]) {
        EXPECT_TRUE(mail.contains("Hello Bea in Bern!"));
        EXPECT_TRUE(mail.contains("To: \"Bea\" <bea@example.org>"));
    }
}

// Conditions that the history may offer but the service could not run: the dialog says why and stays.
TEST(ScheduleDialogTest, ARefusedConditionIsToldAndNothingIsWritten)
{
    SendingWorld world;
    world.StoreList(kMembers);
    const QStringList refused = {QStringLiteral("[City]='Bern' OR ("),
                                 QStringLiteral("[City]='Bern'; DELETE FROM TAVO_L1")};
    SubsetHistory history;
    for (const QString& condition : refused)
        history.Add(condition);
    ASSERT_TRUE(history.Save(SubsetHistory::PathFor(world.DataFolder(), testing::kListId)));
    const QStringList before = SendFolder(world);

    SchedulingStart start = Start(world);
    ScheduleDialog dialog(world.context, start);
    dialog.show();
    Click(dialog, "subsetRadio");
    for (const QString& condition : refused) {
        auto& box = Child<QComboBox>(dialog, "subsetBox");
        box.setCurrentIndex(box.findText(condition));
        Q_EMIT box.activated(box.currentIndex());
        world.dialogs.shown.clear();
        Click(dialog, "sendButton");
        ASSERT_EQ(world.dialogs.shown.size(), 1u) << condition.toStdString();
        EXPECT_EQ(world.dialogs.shown.front().severity, widgets::Severity::Error);
        EXPECT_TRUE(dialog.isVisible());
    }
    EXPECT_TRUE(Tasks(world).empty());
    EXPECT_EQ(SendFolder(world), before);
}

// A disk that fills up while the mailing is written: the administrator hears of it, the dialog stays
// for another try, and neither a file nor a row is left for the service to find.
TEST(ScheduleDialogTest, AHandOverThatCannotBeWrittenIsToldAndLeavesNothing)
{
    SendingWorld world;
    world.StoreList(kMembers);
    storage::CTmsgMessage message = Draft();
    message.m_strText = QString(20000, QLatin1Char('x'));
    const QString copy = world.SaveMessage(message);
    auto started = StartScheduling(world.LocalSettings(), copy);
    ASSERT_TRUE(std::holds_alternative<SchedulingStart>(started));
    ScheduleDialog dialog(world.context, std::get<SchedulingStart>(started));
    dialog.show();
    {
        testing::FileSizeLimit limit(8 * 1024);
        Click(dialog, "sendButton");
    }
    ASSERT_EQ(world.dialogs.shown.size(), 1u);
    EXPECT_EQ(world.dialogs.shown.front().severity, widgets::Severity::Error);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(Tasks(world).empty());
    EXPECT_EQ(SendFolder(world), QStringList());
    EXPECT_EQ(QDir(world.DataFolder("temp")).entryList(QDir::Files),
              QStringList{QStringLiteral("copy.msg9")});
}

// The send mode before its dialog, started as the editor starts it: a message whose list is gone and a
// missing language file are told, nothing shows or is written, and only the second is a failed start.
TEST(ScheduleDialogTest, TheSendModeTellsWhyItCannotShowAndEnds)
{
    const struct
    {
        QString listId;
        const char* language;
        QString caption;
        int exitCode;
    } cases[] = {
        {QStringLiteral("L404"), nullptr, QString(), 0},
        {testing::kListId, "klingon.txt", QStringLiteral("Critical Error"), kStartRefused},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.listId.toStdString());
        SendingWorld world;
        world.StoreList(kMembers);
        storage::CTmsgMessage message = Draft();
        message.m_strListId = each.listId;
        const QString copy = world.SaveMessage(message);
        if (each.language) {
            ASSERT_TRUE(
                Profile(world.LocalSettings())
                    .Write(QStringLiteral("TAVO"), QStringLiteral("LANG"), QLatin1String(each.language)));
        }
        const EditorStart start = StartEditor({QStringLiteral("tavoeditor"), QStringLiteral("-SEND"), copy},
                                              world.dialogs, world.files, world.context.programFolder);
        EXPECT_FALSE(start.session);
        EXPECT_EQ(start.exitCode, each.exitCode);
        ASSERT_EQ(world.dialogs.shown.size(), 1u);
        EXPECT_EQ(world.dialogs.shown.front().severity, widgets::Severity::Error);
        EXPECT_EQ(world.dialogs.shown.front().caption,
                  each.caption.isEmpty() ? world.texts[Text::ScheduleListMissingCaption] : each.caption);
        EXPECT_TRUE(Tasks(world).empty());
        EXPECT_EQ(SendFolder(world), QStringList());
    }
}

TEST(ScheduleDialogTest, TheBuilderKeepsItsStartUntilChangedAndTakesNoQuotes)
{
    SendingWorld world;
    const storage::CListRecord list = world.StoreList(kMembers);
    const QString start = QStringLiteral("[TAVO_RCVD]=0 AND [TAVO_EMAIL]='x'");

    SubsetsDialog kept(world.context, list, start, &world.database());
    kept.show();
    EXPECT_TRUE(Child<QAbstractButton>(kept, "newOnlyCheck").isChecked());
    Click(kept, "okButton");
    EXPECT_EQ(kept.condition(), start);

    SubsetsDialog changed(world.context, list, start, &world.database());
    changed.show();
    auto& field = Child<QComboBox>(changed, "field2Box");
    field.setCurrentIndex(field.findText(QStringLiteral("[First]")));
    auto& op = Child<QComboBox>(changed, "operator2Box");
    op.setCurrentIndex(op.findText(QStringLiteral("NOT LIKE string%")));
    QTest::keyClicks(&Child<QLineEdit>(changed, "value2Edit"), QStringLiteral("it's\\"));
    EXPECT_EQ(Child<QLineEdit>(changed, "value2Edit").text(), QStringLiteral("its"));
    EXPECT_EQ(Child<QLabel>(changed, "memberCountLabel").text(),
              world.texts.Format(Text::SubsetsMemberCount, {QStringLiteral("3")}));
    Click(changed, "okButton");
    EXPECT_EQ(changed.condition(), QStringLiteral("[TAVO_RCVD]=0 AND [First] NOT LIKE'its%'"));

    // The member viewer is a program of its own; where it is missing the administrator hears which.
    const testing::TempFolder withoutViewer;
    world.context.programFolder = withoutViewer.Path();
    SubsetsDialog viewer(world.context, list, {}, nullptr);
    viewer.show();
    Click(viewer, "showMembersButton");
    ASSERT_EQ(world.dialogs.shown.size(), 1u);
    EXPECT_TRUE(world.dialogs.shown.front().text.contains(QStringLiteral("quilbo")));
}

TEST(ScheduleDialogTest, ALinkedListsConditionIsTypedOverItsColumns)
{
    SendingWorld world;
    storage::CListRecord list = world.StoreList({});
    list.ext.kind = 1;
    list.ext.emailColumn = QStringLiteral("Mail");
    list.ext.fieldNames = {QStringLiteral("Name")};

    SubsetsDialog dialog(world.context, list, {}, nullptr);
    dialog.show();
    for (const char* control :
         {"field1Box", "operator2Box", "value1Edit", "newOnlyCheck", "showMembersButton"})
        EXPECT_FALSE(Child<QWidget>(dialog, control).isEnabled()) << control;
    EXPECT_EQ(Child<QLabel>(dialog, "prefixLabel").text(), QStringLiteral("WHERE [Mail] IS NOT NULL AND"));
    EXPECT_TRUE(Child<QLabel>(dialog, "fieldHintLabel").text().contains(QStringLiteral("[Mail]; [Name]; ")));
    QTest::keyClicks(&Child<QLineEdit>(dialog, "conditionEdit"), QStringLiteral("[Name] LIKE 'A%'"));
    Click(dialog, "okButton");
    EXPECT_EQ(dialog.condition(), QStringLiteral("[Name] LIKE 'A%'"));
}

class ScheduleDialogLookTest : public ::testing::TestWithParam<Language>
{};

INSTANTIATE_TEST_SUITE_P(Languages, ScheduleDialogLookTest,
                         ::testing::Values(Language::English, Language::German));

TEST_P(ScheduleDialogLookTest, BothDialogsShowEveryCaption)
{
    SendingWorld world(GetParam());
    const storage::CListRecord list = world.StoreList(kMembers);
    SubsetHistory history;
    history.Add(QStringLiteral("[City]='Bern'"));
    ASSERT_TRUE(history.Save(SubsetHistory::PathFor(world.DataFolder(), testing::kListId)));
    SchedulingStart start = Start(world);
    ScheduleDialog dialog(world.context, start);
    dialog.show();
    Click(dialog, "subsetRadio");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    world.Shoot(dialog, QStringLiteral("send"));

    SubsetsDialog builder(world.context, list, QStringLiteral("[TAVO_RCVD]=0"), &world.database());
    builder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&builder));
    world.Shoot(builder, QStringLiteral("subsets"));
}

} // namespace
} // namespace calvetta::editor
