// The offer after a regular list: shown until declined, and the programs it starts.
#include "platform/profile.h"
#include "support/qt_print.h"
#include "support/temp_folder.h"
#include "wizard/whats_next.h"

#include <gtest/gtest.h>

namespace calvetta::wizard {
namespace {

TEST(WhatsNext, IsOfferedUntilDeclined)
{
    testing::TempFolder folder;
    const QString local = folder.Path(QStringLiteral("local9.brenik"));
    EXPECT_TRUE(ShowsWhatsNext(local));
    ASSERT_TRUE(HideWhatsNext(local));
    EXPECT_FALSE(ShowsWhatsNext(local));
    EXPECT_EQ(Profile(local).ReadString(QStringLiteral("TAVOWIZ"), QStringLiteral("SHOWWN")),
              QStringLiteral("0"));
}

TEST(WhatsNext, StartsTheViewerOnTheMemberTableOrTheImportOnTheList)
{
    const QString folder = QStringLiteral("/opt/Calvetta");
    const auto add =
        NextStepProgram(NextStep::AddMembers, folder, QStringLiteral("ID1"), QStringLiteral("TAVOID1"));
    ASSERT_TRUE(add);
    EXPECT_EQ(add->program, QStringLiteral("/opt/Calvetta/quilbo"));
    EXPECT_EQ(add->arguments, (QStringList{QStringLiteral("-TAB0"), QStringLiteral("TAVOID1")}));
    EXPECT_EQ(add->workingFolder, QStringLiteral("/opt/Calvetta/"));

    const auto import =
        NextStepProgram(NextStep::ImportMembers, folder, QStringLiteral("ID1"), QStringLiteral("TAVOID1"));
    ASSERT_TRUE(import);
    EXPECT_EQ(import->program, QStringLiteral("/opt/Calvetta/ferrant"));
    EXPECT_EQ(import->arguments, (QStringList{QStringLiteral("-IMPORT"), QStringLiteral("ID1")}));

    EXPECT_FALSE(NextStepProgram(NextStep::None, folder, {}, {}));
}

} // namespace
} // namespace calvetta::wizard
