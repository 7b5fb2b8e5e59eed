// The drafts tab: the drafts that read, all or of one list, their details, and deleting several at once.
#include "gui/tabs/drafts_tab.h"
#include "gui/tabs/lists_tab.h"
#include "gui/tabs/tab_fixture.h"
#include "texts/tavo_texts.h"

#include <gtest/gtest.h>

#include <QComboBox>

namespace calvetta::testing {

TEST(DraftsTab, ListsTheDraftsThatReadFilteredByTheChosenList)
{
    TabWorld world;
    world.AddList({QStringLiteral("L1"), QStringLiteral("Birds")});
    world.AddList({QStringLiteral("L2"), QStringLiteral("Cats")});
    world.AddDraft(QStringLiteral("a.msg9"), QStringLiteral("L1"), QStringLiteral("Spring"));
    world.AddDraft(QStringLiteral("b.msg9"), QStringLiteral("L2"), QStringLiteral("Mice"));
    world.AddDraft(QStringLiteral("c.msg9"), QStringLiteral("GONE"), QStringLiteral("Orphan"));
    WriteBytes(world.Data(QStringLiteral("msg/broken.msg9")), QByteArray("no info part"));
    gui::ListsTab lists(*world.state, nullptr);
    gui::DraftsTab drafts(*world.state, nullptr);
    lists.Refresh(); // fills the filter
    drafts.Refresh();

    gui::RowList& list = *drafts.mainList();
    EXPECT_EQ(list.topLevelItemCount(), 3) << "the broken draft is left out";
    QComboBox& filter = *drafts.listFilter();
    ASSERT_EQ(filter.count(), 3);
    EXPECT_EQ(filter.itemText(0), world.state->texts[gui::Text::AllLists]);

    // Entry i is the i-th list of the chain.
    const QString firstOfChain = world.state->lists.records().front().main.identifier;
    filter.setCurrentIndex(1);
    ASSERT_EQ(list.topLevelItemCount(), 1);
    EXPECT_EQ(list.topLevelItem(0)->text(0),
              firstOfChain == QLatin1String("L1") ? QStringLiteral("Spring") : QStringLiteral("Mice"));

    // A draft of a list that is gone shows its own lines, and the missing text for the list's.
    filter.setCurrentIndex(0);
    list.SelectKey(world.Data(QStringLiteral("msg/c.msg9")));
    EXPECT_EQ(drafts.details()->Value(0), QStringLiteral("Orphan"));
    EXPECT_EQ(drafts.details()->Value(2), world.state->texts[gui::Text::Missing]);
    EXPECT_EQ(drafts.details()->Value(3), world.state->texts[gui::Text::Missing]);
    list.SelectKey(world.Data(QStringLiteral("msg/a.msg9")));
    EXPECT_EQ(drafts.details()->Value(2), QStringLiteral("Birds"));
    EXPECT_EQ(drafts.details()->Value(3), QStringLiteral("\"Birds\" <l1@example.org>"));
}

TEST(DraftsTab, DeletingThreeDraftsAsksOnceAndLogsEach)
{
    TabWorld world;
    QStringList paths;
    for (const char* name : {"a", "b", "c"})
        paths << world.AddDraft(QLatin1String(name) + QStringLiteral(".msg9"), QStringLiteral("L1"),
                                QStringLiteral("Subject ") + QLatin1String(name));
    gui::DraftsTab drafts(*world.state, nullptr);
    drafts.Refresh();

    world.commands->Run(gui::Command::DeleteMessage);
    ASSERT_EQ(world.dialogs.shown.size(), 1u);
    EXPECT_EQ(world.dialogs.shown[0].text, world.state->texts[gui::Text::NoDraftSelected]);

    drafts.mainList()->selectAll();
    world.dialogs.answers = {widgets::Answer::No};
    world.commands->Run(gui::Command::DeleteMessage);
    EXPECT_TRUE(QFile::exists(paths[0])) << "No keeps them";
    EXPECT_TRUE(world.state->logLines().isEmpty());

    world.dialogs.shown.clear();
    world.dialogs.answers = {widgets::Answer::Yes};
    world.commands->Run(gui::Command::DeleteMessage);
    ASSERT_EQ(world.dialogs.shown.size(), 1u) << "one question for all three";
    EXPECT_TRUE(world.dialogs.shown[0].question);
    for (const QString& path : paths)
        EXPECT_FALSE(QFile::exists(path));
    ASSERT_EQ(world.state->logLines().size(), 3);
    EXPECT_TRUE(world.state->logLines()[0].contains(QStringLiteral("Subject a")));
    EXPECT_EQ(drafts.mainList()->topLevelItemCount(), 0);
}

TEST(DraftsTab, EditAndSendStartTheEditorOnTheDraftAsOneArgument)
{
    TabWorld world;
    world.AddList({QStringLiteral("L1"), QStringLiteral("Birds")});
    const QString path =
        world.AddDraft(QStringLiteral("with blank.msg9"), QStringLiteral("L1"), QStringLiteral("S"));
    world.RecordPrograms({QStringLiteral("tavoeditor")});
    gui::DraftsTab drafts(*world.state, nullptr);
    drafts.Refresh();
    drafts.mainList()->SelectKey(path);

    world.commands->Run(gui::Command::SendMessage);
    EXPECT_EQ(world.ArgumentsOf(QStringLiteral("tavoeditor")), (QStringList{QStringLiteral("-SEND"), path}));
}

} // namespace calvetta::testing
