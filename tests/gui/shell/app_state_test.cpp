// Starting the other programs: a path with blanks is one argument and keeps its case, and a program that
// cannot be started is reported to the user rather than passed over.
#include "gui/gui_world.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QThread>

namespace calvetta::testing {

TEST(AppState, AProgramThatCannotStartIsReported)
{
    GuiWorld world;
    EXPECT_FALSE(world.state->RunOwnProgram(QStringLiteral("no such program"), {}));
    ASSERT_EQ(world.dialogs.shown.size(), 1u);
    EXPECT_EQ(world.dialogs.shown[0].severity, widgets::Severity::Error);
    EXPECT_TRUE(world.dialogs.shown[0].text.contains(QStringLiteral("no such program")));
}

TEST(AppState, ATextCommandKeepsAValueWithBlanksAsOneArgument)
{
    GuiWorld world;
    TempFolder folder;
    const QString record = folder.Path(QStringLiteral("Arguments Here.txt"));
    const QString program = folder.Path(QStringLiteral("Record Arguments"));
    WriteBytes(program, QByteArray("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$RECORD\"\n"));
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    qputenv("RECORD", record.toLocal8Bit());

    EXPECT_TRUE(world.state->RunTextCommand(QStringLiteral("\"%s\" --open %s"), {program, record}));
    for (int wait = 0; wait < 200 && ReadBytes(record).isEmpty(); ++wait)
        QThread::msleep(10);
    EXPECT_EQ(ReadBytes(record), QByteArray("--open\n") + record.toLocal8Bit() + "\n");
    EXPECT_TRUE(world.dialogs.shown.empty());
}

} // namespace calvetta::testing
