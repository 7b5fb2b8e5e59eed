// The list settings sheet as a whole: opening it from the command, what OK stores in the list's row and
// what Cancel leaves alone, the custom field names, and a save that the database refuses.
#include "gui/settings/list_sheet_fixture.h"
#include "gui/settings/list_sheet_values.h"
#include "texts/tavo_texts.h"

#include <QListWidget>
#include <QPushButton>

namespace calvetta::testing {

namespace {

QString NameOf(const QString& id)
{
    return id == QStringLiteral("L1") ? QStringLiteral("Birds") : QStringLiteral("Linked");
}

const QString L1 = QStringLiteral("L1");
const QString L2 = QStringLiteral("L2");

} // namespace

TEST(ListSheet, OkWithoutVisitingThePagesStoresTheListAsItWasWithCleanAddresses)
{
    SheetWorld world;
    world.AddLists(true);
    for (const QString& id : {L1, L2}) {
        world.Set(id, QStringLiteral("LISTEMAIL"), QStringLiteral("  News@Example.ORG "));
        world.Set(id, QStringLiteral("LISTADMINEMAIL"), QStringLiteral(" Admin@Example.org"));
        world.Set(id, QStringLiteral("SMTPCHARSET"), QStringLiteral("iso-8859-1"));
        world.Set(id, QStringLiteral("WELCOMEENABLE"), 2);
        world.Set(id, QStringLiteral("BYEENABLE"), 1);
        world.Set(id, QStringLiteral("ERRORENABLE"), 0);
        world.Set(id, QStringLiteral("ADDDOPTFILE"), 0);
        world.Set(id, QStringLiteral("POPAUTH"), 3);
        world.Set(id, QStringLiteral("POPPORT"), 993);
        world.Set(id, QStringLiteral("SMTPAUTH"), 3);
        world.Set(id, QStringLiteral("SMTPPORT"), 587);
        world.Set(id, QStringLiteral("EXTSERVERMAXCON"), 500);
        world.Set(id, QStringLiteral("EXTSERVERPAUSE"), 4);
        world.SetScrambled(id, QStringLiteral("SMTPUSER"), QStringLiteral("sender"));
        world.SetScrambled(id, QStringLiteral("SMTPPASS"), QStringLiteral("Secret"));
    }
    world.Reload();

    for (const QString& id : {L1, L2}) {
        SCOPED_TRACE(id.toStdString());
        world.Select(id);
        const QString title = world.state->texts.Format(gui::Text::ListSheetCaption, {NameOf(id)});
        QString shownTitle;
        bool pollWhileShown = true;
        ASSERT_TRUE(world.RunSheet([&](gui::PropertySheet& sheet) {
            shownTitle = sheet.windowTitle();
            // A refresh from the service's poll would rebuild the chain under the sheet.
            pollWhileShown = world.state->pollEnabled;
        }));
        EXPECT_FALSE(pollWhileShown);
        EXPECT_EQ(shownTitle, title);
        EXPECT_EQ(world.LastLog().section(QLatin1Char(' '), 2),
                  world.state->texts.Format(gui::Text::ListSettingsChanged, {NameOf(id)}));

        EXPECT_EQ(world.Stored(id, QStringLiteral("LISTEMAIL")).toString(),
                  QStringLiteral("news@example.org"));
        EXPECT_EQ(world.Stored(id, QStringLiteral("LISTADMINEMAIL")).toString(),
                  QStringLiteral("admin@example.org"));
        EXPECT_EQ(world.Stored(id, QStringLiteral("SMTPCHARSET")).toString(), QStringLiteral("UTF-8"));
        EXPECT_EQ(world.Stored(id, QStringLiteral("POPAUTH")).toInt(), 3);
        EXPECT_EQ(world.Stored(id, QStringLiteral("POPPORT")).toInt(), 993);
        EXPECT_EQ(world.Stored(id, QStringLiteral("SMTPAUTH")).toInt(), 3);
        EXPECT_EQ(world.Stored(id, QStringLiteral("SMTPPORT")).toInt(), 587);
        EXPECT_EQ(world.Stored(id, QStringLiteral("EXTSERVERMAXCON")).toInt(), 500);
        EXPECT_EQ(world.Stored(id, QStringLiteral("EXTSERVERPAUSE")).toInt(), 4);
        EXPECT_EQ(world.StoredPlain(id, QStringLiteral("SMTPUSER")), QStringLiteral("sender"));
        EXPECT_EQ(world.StoredPlain(id, QStringLiteral("SMTPPASS")), QStringLiteral("Secret"));
        EXPECT_EQ(world.Stored(id, QStringLiteral("BYEENABLE")).toInt(), 1);
        EXPECT_EQ(world.Stored(id, QStringLiteral("ERRORENABLE")).toInt(), 0);
        EXPECT_EQ(world.Stored(id, QStringLiteral("SUBJECTADD")).toString(), QStringLiteral("subscribe"));
        EXPECT_EQ(world.Stored(id, QStringLiteral("LISTNAME")).toString(), NameOf(id));
        // A linked list gets no subscribe response and no confirmation of its own choosing.
        EXPECT_EQ(world.Stored(id, QStringLiteral("WELCOMEENABLE")).toInt(), id == L1 ? 2 : 0);
        EXPECT_EQ(world.Stored(id, QStringLiteral("ADDDOPTFILE")).toInt(), id == L1 ? 0 : 1);
        EXPECT_EQ(world.Stored(id, QStringLiteral("EXTNUMOFIELDS")).toInt(), id == L1 ? 2 : 3);
    }
    EXPECT_TRUE(world.state->pollEnabled);
}

TEST(ListSheet, TheEditedNamesAndAddressesAreStored)
{
    SheetWorld world;
    world.AddLists();
    ASSERT_TRUE(world.RunSheet([](gui::PropertySheet& sheet) {
        QWidget& names = ShowPage(sheet, "listNamesPage");
        Type(names, "listNameEdit", QStringLiteral("Garden birds"));
        Type(names, "descriptionEdit", QStringLiteral("Sightings"));
        Type(names, "listAddressEdit", QStringLiteral(" Birds@Example.NET "));
        EXPECT_EQ(TextOf(names, "listAddressEdit"), QStringLiteral(" birds@example.net ")) << "as typed";
        Type(names, "friendlyNameEdit", QStringLiteral("The Bird Club"));
    }));
    EXPECT_EQ(world.Stored(L1, QStringLiteral("LISTNAME")).toString(), QStringLiteral("Garden birds"));
    EXPECT_EQ(world.Stored(L1, QStringLiteral("LISTDESC")).toString(), QStringLiteral("Sightings"));
    EXPECT_EQ(world.Stored(L1, QStringLiteral("LISTEMAIL")).toString(), QStringLiteral("birds@example.net"));
    EXPECT_EQ(world.Stored(L1, QStringLiteral("LISTFNAME")).toString(), QStringLiteral("The Bird Club"));
    EXPECT_EQ(world.LastLog().section(QLatin1Char(' '), 2),
              world.state->texts.Format(gui::Text::ListSettingsChanged, {QStringLiteral("Garden birds")}));
    // The lists tab shows the list again from the database.
    EXPECT_EQ(world.state->lists.Find(L1)->main.name, QStringLiteral("Garden birds"));
}

TEST(ListSheet, CancelStoresNothingAndUndoesAddedAndRenamedFields)
{
    SheetWorld world;
    world.AddLists();
    ASSERT_TRUE(world.RunSheet(
        [](gui::PropertySheet& sheet) {
            Type(ShowPage(sheet, "listNamesPage"), "listNameEdit", QStringLiteral("Changed"));
            QWidget& fields = ShowPage(sheet, "listFieldsPage");
            Click(fields, "addFieldButton");
            Find<QListWidget>(fields, "fieldList").setCurrentRow(0);
            Type(fields, "fieldNameEdit", QStringLiteral("Town"));
            Click(fields, "renameFieldButton");
        },
        false));
    EXPECT_EQ(world.state->lists.Find(L1)->ext.fieldNames,
              (QStringList{QStringLiteral("F1"), QStringLiteral("F2")}));
    EXPECT_EQ(world.state->lists.Find(L1)->main.name, QStringLiteral("Birds"));

    // Another list's save, which writes the whole chain, finds nothing of the cancelled edits either.
    ASSERT_TRUE(world.RunSheet([](gui::PropertySheet&) {}));
    EXPECT_EQ(world.Stored(L1, QStringLiteral("EXTNUMOFIELDS")).toInt(), 2);
    EXPECT_EQ(world.Stored(L1, QStringLiteral("F1")).toString(), QStringLiteral("F1"));
    EXPECT_EQ(world.Stored(L1, QStringLiteral("LISTNAME")).toString(), QStringLiteral("Birds"));
}

TEST(ListSheet, FieldsAreAddedUpToFifteenAndRenamedWithCleanNames)
{
    SheetWorld world;
    world.AddList({L1, QStringLiteral("Birds"), true, 0, 14});
    world.Reload();
    QStringList shown;
    ASSERT_TRUE(world.RunSheet([&](gui::PropertySheet& sheet) {
        QWidget& fields = ShowPage(sheet, "listFieldsPage");
        auto& list = Find<QListWidget>(fields, "fieldList");
        Click(fields, "addFieldButton");
        Click(fields, "addFieldButton"); // the sixteenth is refused
        // Typed name, row renamed.
        const std::pair<QString, int> renames[] = {
            {QStringLiteral("Post code@home"), 0}, // blank to underscore, at sign gone
            {QStringLiteral("Town "), 1},          // a blank at the end stays as an underscore
            {QStringLiteral("'@+-*/%&\""), 2},     // nothing left: the position names it
        };
        for (const auto& [typed, row] : renames) {
            list.setCurrentRow(row);
            EXPECT_EQ(TextOf(fields, "fieldNameEdit"), list.item(row)->text());
            Type(fields, "fieldNameEdit", typed);
            Click(fields, "renameFieldButton");
        }
        for (int row = 0; row < list.count(); ++row)
            shown << list.item(row)->text();
    }));
    ASSERT_EQ(shown.size(), 15);
    EXPECT_EQ(shown.mid(0, 3), (QStringList{QStringLiteral("Post_codehome"), QStringLiteral("Town_"),
                                            QStringLiteral("Field_3")}));
    EXPECT_EQ(shown.back(), QStringLiteral("Field_15"));
    EXPECT_EQ(world.Stored(L1, QStringLiteral("EXTNUMOFIELDS")).toInt(), 15);
    EXPECT_EQ(world.Stored(L1, QStringLiteral("F1")).toString(), QStringLiteral("Post_codehome"));
    EXPECT_EQ(world.Stored(L1, QStringLiteral("F2")).toString(), QStringLiteral("Town_"));
    EXPECT_EQ(world.Stored(L1, QStringLiteral("F15")).toString(), QStringLiteral("Field_15"));
}

TEST(ListSheet, ALinkedListShowsItsSourceAndMarksItsAddressColumnWithoutEditing)
{
    SheetWorld world;
    world.AddLists(true);
    world.Set(L2, QStringLiteral("EXTEMAILFIELD"), QStringLiteral("F2"));
    world.Set(L2, QStringLiteral("EXTDBTABLE"), QStringLiteral("people"));
    world.Reload();
    world.Select(L2);
    ASSERT_TRUE(world.RunSheet([&](gui::PropertySheet& sheet) {
        QWidget& fields = ShowPage(sheet, "listFieldsPage");
        auto& list = Find<QListWidget>(fields, "fieldList");
        ASSERT_EQ(list.count(), 3);
        EXPECT_EQ(list.item(0)->text(), QStringLiteral("F1"));
        EXPECT_EQ(list.item(1)->text(), QStringLiteral("F2 --> EMAIL"));
        EXPECT_FALSE(list.isEnabled());
        EXPECT_FALSE(Find<QPushButton>(fields, "addFieldButton").isEnabled());
        EXPECT_FALSE(Find<QPushButton>(fields, "renameFieldButton").isEnabled());
        EXPECT_TRUE(Find<QCheckBox>(fields, "linkedBox").isChecked());
        // The connect string shows where the members are, never the password.
        EXPECT_EQ(TextOf(fields, "connectionEdit"),
                  QStringLiteral("DRIVER={SQLite3};DBQ=/srv/members.db;PWD=***"));
        EXPECT_EQ(TextOf(fields, "tableEdit"), QStringLiteral("people"));
        EXPECT_EQ(TextOf(fields, "primaryKeyEdit"), QStringLiteral("F2"));
        world.Select(L1);
    }));
    world.Select(L1);
    ASSERT_TRUE(world.RunSheet([&](gui::PropertySheet& sheet) {
        QWidget& fields = ShowPage(sheet, "listFieldsPage");
        EXPECT_EQ(TextOf(fields, "connectionEdit"), world.state->settings.databaseLink);
        EXPECT_EQ(TextOf(fields, "tableEdit"), QStringLiteral("TAVO_L1"));
        EXPECT_EQ(TextOf(fields, "primaryKeyEdit"), QStringLiteral("EMAIL"));
    }));
    EXPECT_EQ(world.Stored(L2, QStringLiteral("F2")).toString(), QStringLiteral("F2"));
}

TEST(ListSheet, TheServiceLockAndAMissingSelectionOpenNothing)
{
    SheetWorld world;
    world.AddLists();
    world.state->commandFile().WriteListLock(QStringLiteral("1"));
    EXPECT_FALSE(world.RunSheet([](gui::PropertySheet&) {}));
    EXPECT_EQ(world.LastLog().section(QLatin1Char(' '), 2),
              world.state->texts[gui::Text::ListSettingsLocked]);
    EXPECT_TRUE(world.dialogs.shown.empty());

    // The program options open the sheet directly and are told in a box.
    gui::EditListSettings(*world.state, world.state->lists.Find(L1));
    ASSERT_EQ(world.dialogs.shown.size(), 1u);
    EXPECT_EQ(world.dialogs.shown.back().caption, world.state->texts[gui::Text::ListSettingsLockedCaption]);
    EXPECT_EQ(world.dialogs.shown.back().text, world.state->texts[gui::Text::ListSettingsLockedBox]);

    world.state->commandFile().WriteListLock(QStringLiteral("0"));
    world.tab->mainList()->clearSelection();
    EXPECT_FALSE(world.RunSheet([](gui::PropertySheet&) {}));
    ASSERT_EQ(world.dialogs.shown.size(), 2u);
    EXPECT_EQ(world.dialogs.shown.back().caption, world.state->texts[gui::Text::ListSettingsCaption]);
    EXPECT_EQ(world.dialogs.shown.back().text, world.state->texts[gui::Text::ListSettingsNoneSelected]);
    EXPECT_TRUE(world.state->pollEnabled);
}

TEST(ListSheet, ASaveThatTheDatabaseRefusesIsReportedAndTheStoredListShown)
{
    SheetWorld world;
    world.AddLists();
    world.database().Execute(
        QStringLiteral("CREATE TRIGGER refuse_lists BEFORE UPDATE ON TAVO9_LISTS BEGIN "
                       "SELECT RAISE(ABORT, 'attempt to write a readonly database'); END"));
    const QStringList logBefore = world.state->logLines();
    ASSERT_TRUE(world.RunSheet([](gui::PropertySheet& sheet) {
        Type(ShowPage(sheet, "listNamesPage"), "listNameEdit", QStringLiteral("Lost"));
    }));
    ASSERT_EQ(world.dialogs.shown.size(), 1u);
    EXPECT_EQ(world.dialogs.shown.back().severity, widgets::Severity::Error);
    EXPECT_EQ(world.dialogs.shown.back().caption, world.state->texts[gui::Text::ListsNotSavedCaption]);
    EXPECT_EQ(world.dialogs.shown.back().text, world.state->texts[gui::Text::ListsNotSaved]);
    EXPECT_EQ(world.state->logLines(), logBefore);
    EXPECT_EQ(world.state->lists.Find(L1)->main.name, QStringLiteral("Birds"));
}

} // namespace calvetta::testing
