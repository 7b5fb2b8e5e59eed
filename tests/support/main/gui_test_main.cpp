// The entry of the test programs that drive windows: a private display first, then the widget
// application on it, then GoogleTest.
#include "support/display_server.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv)
{
    calvetta::testing::DisplayServer::StartForThisProcess();
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
