// The entry of the design tests: the web engine must be told before the application object exists that
// it shares its graphics contexts, and as root it runs without its sandbox.
#include "support/display_server.h"
#include "widgets/icon_theme.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>

int main(int argc, char** argv)
{
    calvetta::testing::DisplayServer::StartForThisProcess();
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    calvetta::widgets::UseIconTheme();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
