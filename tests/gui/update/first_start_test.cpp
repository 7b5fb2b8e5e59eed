// The real program on its first start with an update host set: before its window it asks for the update
// information and announces the installation with the country of the user's locale, then goes on.
#include "gui/gui_world.h"
#include "gui/real_program.h"
#include "platform/profile.h"
#include "support/test_authority.h"
#include "update_host.h"

#include <gtest/gtest.h>

namespace calvetta::testing {

TEST(FirstStart, AsksForTheUpdateInformationAndAnnouncesTheInstallation)
{
    ASSERT_FALSE(FindProgram(QStringLiteral("xdotool")).isEmpty()) << "the test needs xdotool";
    UpdateHost host;
    host.Serve("<V>13</V><M>5</M><B>0</B><R>0</R><Y>0</Y>"); // this version: nothing to ask
    host.Accept(QStringLiteral("DE"));
    GuiWorld world;
    // A list exists, so the new-list wizard does not start; no service is installed, so none starts.
    storage::ALISTDB lists(world.database());
    ASSERT_TRUE(lists.OpenTable());
    lists.AddNew();
    lists.LISTID = QStringLiteral("L1");
    lists.LISTNAME = QStringLiteral("Birds");
    lists.DBTABLE = QStringLiteral("TAVO_L1");
    lists.Update();
    Profile local(world.state->settings.localSettingsPath);
    local.Write(QStringLiteral("TAVO"), QStringLiteral("UPDATEHOST"), host.host());

    QProcessEnvironment extra;
    extra.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_CH.UTF-8"));
    extra.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    extra.insert(QStringLiteral("SSL_CERT_FILE"), TestAuthority::Shared().authority);
    QObject owner;
    QProcess* program =
        StartMainProgram(qEnvironmentVariable("CALVETTA_DOCUMENTS"), world.Data(), &owner, extra);
    EXPECT_TRUE(QTest::qWaitFor([] { return VisibleWindows(kMainWindowTitle).size() == 1; }, 30'000))
        << "the window follows the requests";
    EXPECT_EQ(host.ServedOnceSettled(2), (QStringList{QStringLiteral("download/online-update-TAVO.txt"),
                                                      QStringLiteral("install/TAVO-DE")}));
    EndProgram(*program);
}

} // namespace calvetta::testing
