// The command file between the service and the other programs: what a start leaves in it, what each side
// reads of the other's keys, and commands that are taken exactly once while other programs leave them.
#include "platform/profile.h"
#include "platform/text_file.h"
#include "storage/command_file.h"
#include "support/qt_print.h"
#include "support/temp_folder.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

#include <QFileInfo>
#include <QProcess>

namespace calvetta::storage {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

QStringList Lines(const char* text)
{
    return SplitTextLines(QString::fromUtf8(text));
}

class CommandFileTest : public ::testing::Test
{
protected:
    QString Path() const { return m_folder.Path(QLatin1String(kCommandFileName)); }
    Profile Raw() const { return Profile(Path(), Profile::Rewrite::InPlace); }
    QString RawCommand() const
    {
        return Raw().ReadString(QStringLiteral("SCT"), QStringLiteral("SCCommand"), QStringLiteral("(none)"));
    }

    TempFolder m_folder;
    CommandFile m_file{m_folder.Path()};
};

TEST_F(CommandFileTest, AStartLeavesOnlyTheMarkAndTheCommentLine)
{
    ASSERT_TRUE(WriteTextLines(Path(), Lines("[SCT]\nSCCommand=SAR\nSVCStatus=SEND_1\n[OTHER]\nA=1\n")));
    ASSERT_TRUE(m_file.Recreate());
    EXPECT_EQ(ReadBytes(Path()), EncodeTextLines(Lines("// BRENIK CALVETTA\n")));
    EXPECT_TRUE(ReadBytes(Path()).startsWith("\xFF\xFE"));
    EXPECT_EQ(m_file.TakeServiceCommand(), QString());

    // A reader looks for the keys before the service has written them.
    EXPECT_EQ(m_file.ReadServiceStatus(), QStringLiteral(" "));
    EXPECT_EQ(m_file.ReadSctStatus(QStringLiteral("stopped")), QStringLiteral("stopped"));
    EXPECT_EQ(m_file.ReadListLock(), QStringLiteral("0"));
    EXPECT_EQ(m_file.ReadCurrentJob(), (CurrentJob{QStringLiteral(" "), QStringLiteral(" ")}));
    EXPECT_EQ(m_file.ReadProgress(), ServiceProgress{});
}

TEST_F(CommandFileTest, TheOtherProgramsReadWhatTheServicePublishes)
{
    ASSERT_TRUE(m_file.Recreate());
    const QString sending = ServiceStatus::Sending(QStringLiteral("A1B2"));
    EXPECT_TRUE(m_file.WriteVersion(QStringLiteral("Calvetta 13.5.0")));
    EXPECT_TRUE(m_file.WriteServiceStatus(sending));
    EXPECT_TRUE(m_file.WriteSctStatus(sending));
    EXPECT_TRUE(m_file.WriteListLock(QStringLiteral("1")));
    EXPECT_TRUE(m_file.WriteProgress({1200, 300, 7, 1}));
    EXPECT_TRUE(m_file.WriteCurrentJob({QStringLiteral("News"), QStringLiteral("Spring offers")}));
    EXPECT_TRUE(m_file.WriteLastError(QStringLiteral("  SMTP: 421 try later  ")));
    EXPECT_TRUE(m_file.WriteGuiCommand(GuiCommand::MailingStarted));

    const CommandFile reader(m_folder.Path());
    EXPECT_EQ(reader.ReadVersion({}), QStringLiteral("Calvetta 13.5.0"));
    EXPECT_EQ(reader.ReadServiceStatus(), QStringLiteral("SEND_A1B2"));
    EXPECT_EQ(reader.ReadSctStatus({}), QStringLiteral("SEND_A1B2"));
    EXPECT_EQ(reader.ReadListLock(), QStringLiteral("1"));
    EXPECT_EQ(reader.ReadProgress(), (ServiceProgress{1200, 300, 7, 1}));
    EXPECT_EQ(reader.ReadCurrentJob(), (CurrentJob{QStringLiteral("News"), QStringLiteral("Spring offers")}));
    EXPECT_EQ(reader.ReadLastError(), QStringLiteral("SMTP: 421 try later"));

    // The keys, as older readers of the file look for them.
    EXPECT_EQ(ReadTextLines(Path()), Lines("// BRENIK CALVETTA\n[SCT]\nSCTVersion=Calvetta 13.5.0\n"
                                           "SVCStatus=SEND_A1B2\nSCTStatus=SEND_A1B2\nSVCListLock=1\n"
                                           "SCTMessages=1200\nSCTSent=300\nSCTError=7\nSCTRetry=1\n"
                                           "SCTList=News\nSCTSubject=Spring offers\n"
                                           "SCTET=  SMTP: 421 try later  \nSVCGUICommand=UT\n"));
}

TEST_F(CommandFileTest, ACommandIsTakenOnceAndAValueStartingWithZeroIsNone)
{
    struct Case
    {
        const char* stored; // nullptr: no key
        const char* taken;
        const char* left;
    };
    // clang-format off
    const Case cases[] = {
        {"SAR",      "SAR",      "0"},
        {"DEL_A1B2", "DEL_A1B2", "0"},
        {"sar",      "sar",      "0"},      // taken and reset; the tick then finds no pass in it
        {"",         "",         "0"},      // an empty value is reset too
        {"0",        "",         "0"},
        {"0SAR",     "",         "0SAR"},   // no command, left alone
        {nullptr,    "",         "(none)"},
    };
    // clang-format on
    for (const Case& c : cases) {
        const char* name = c.stored ? c.stored : "(no key)";
        ASSERT_TRUE(m_file.Recreate());
        if (c.stored) {
            ASSERT_TRUE(
                Raw().Write(QStringLiteral("SCT"), QStringLiteral("SCCommand"), QString::fromUtf8(c.stored)));
        }
        EXPECT_EQ(m_file.TakeServiceCommand(), QString::fromUtf8(c.taken)) << name;
        EXPECT_EQ(RawCommand(), QString::fromUtf8(c.left)) << name;
        EXPECT_EQ(m_file.TakeServiceCommand(), QString()) << name;
    }
}

TEST_F(CommandFileTest, ACommandWaitsUntilTheServiceHasTakenTheOneBefore)
{
    ASSERT_TRUE(m_file.Recreate());
    EXPECT_TRUE(m_file.WriteServiceCommand(ServiceCommand::Synchronize));
    EXPECT_FALSE(m_file.WriteServiceCommand(ServiceCommand::Cancel(QStringLiteral("A1B2"))));
    EXPECT_EQ(m_file.TakeServiceCommand(), QStringLiteral("SAR"));
    EXPECT_TRUE(m_file.WriteServiceCommand(ServiceCommand::Cancel(QStringLiteral("A1B2"))));
    EXPECT_EQ(m_file.TakeServiceCommand(), QStringLiteral("DEL_A1B2"));

    // The refresh requests of the service are taken the same way by the main program.
    EXPECT_TRUE(m_file.WriteGuiCommand(GuiCommand::RefreshAll));
    EXPECT_EQ(m_file.TakeGuiCommand(), QStringLiteral("UA"));
    EXPECT_EQ(m_file.TakeGuiCommand(), QString());
}

// The service writes its refresh requests over whatever is there, at any moment. A take that reset the key
// in a second step could wipe a request written between its read and its reset.
TEST_F(CommandFileTest, ARequestWrittenDuringATakeIsNeverResetAway)
{
    constexpr int kRounds = 300;
    constexpr int kWritesEachRound = 5;
    ASSERT_TRUE(m_file.Recreate());
    int lost = 0;
    for (int round = 0; round < kRounds; ++round) {
        const QString last = GuiCommand::MailingEnded + QString::number(round);
        std::atomic<bool> written = false;
        std::thread service([&] {
            CommandFile file(m_folder.Path());
            for (int i = 1; i < kWritesEachRound; ++i)
                file.WriteGuiCommand(GuiCommand::MailingStarted + QString::number(i));
            file.WriteGuiCommand(last);
            written = true;
        });
        QString taken;
        for (bool done = false; !done;) {
            done = written;
            if (const QString request = m_file.TakeGuiCommand(); !request.isEmpty())
                taken = request;
        }
        service.join();
        lost += taken != last;
    }
    EXPECT_EQ(lost, 0);
}

TEST_F(CommandFileTest, TwoIssuersWhileTheServiceTakesLoseNoneAndRepeatNone)
{
    constexpr int kCommandsEach = 150;
    const QString program = QStringLiteral(CALVETTA_COMMAND_ISSUER);
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    ASSERT_TRUE(m_file.Recreate());
    const QString goFile = m_folder.Path(QStringLiteral("go"));
    const QStringList names = {QStringLiteral("first"), QStringLiteral("second")};

    std::vector<std::unique_ptr<QProcess>> issuers;
    for (const QString& name : names) {
        issuers.push_back(std::make_unique<QProcess>());
        issuers.back()->start(program, {m_folder.Path(), name, QString::number(kCommandsEach), goFile});
        ASSERT_TRUE(issuers.back()->waitForStarted());
    }
    WriteBytes(goFile, {});

    // The test plays the service: it takes whatever waits until both issuers are done and nothing is left.
    QStringList taken;
    const auto allFinished = [&] {
        for (auto& issuer : issuers)
            if (issuer->state() != QProcess::NotRunning && !issuer->waitForFinished(0))
                return false;
        return true;
    };
    for (bool done = false; !done;) {
        done = allFinished();
        for (QString command = m_file.TakeServiceCommand(); !command.isEmpty();
             command = m_file.TakeServiceCommand())
            taken << command;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    for (auto& issuer : issuers)
        EXPECT_EQ(issuer->exitCode(), 0) << issuer->readAllStandardError().toStdString();

    // Each issuer's commands arrive once each and in the order it left them.
    for (const QString& name : names) {
        QStringList expected;
        for (int i = 0; i < kCommandsEach; ++i)
            expected << ServiceCommand::Cancel(name + QLatin1Char('-') + QString::number(i));
        EXPECT_EQ(taken.filter(QLatin1Char('_') + name + QLatin1Char('-')), expected) << name.toStdString();
    }
    EXPECT_EQ(taken.size(), names.size() * kCommandsEach);
}

} // namespace
} // namespace calvetta::storage
