// The service log and the sync log: where each line goes, how it reads, and that an entry stays one line
// whatever the outside world put into an address or a subject.
#include "platform/clock.h"
#include "platform/text_file.h"
#include "service/host/service_log.h"
#include "support/file_size_limit.h"
#include "support/qt_print.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>

namespace calvetta::service {
namespace {

using testing::ReadBytes;
using testing::TempFolder;

QDateTime At(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime);
}

class ServiceLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(m_folder.Path(QStringLiteral("logs"))));
        ASSERT_TRUE(QDir().mkpath(m_folder.Path(QStringLiteral("sync"))));
    }

    QStringList Lines(const QString& relativePath) const
    {
        return ReadTextLines(m_folder.Path(relativePath)).value_or(QStringList{QStringLiteral("(missing)")});
    }

    TempFolder m_folder;
    ServiceLog m_log{m_folder.Path()};
};

TEST_F(ServiceLogTest, LinesGoToTheFileOfTheirDayWithEnglishMonthNames)
{
    QDateTime now = At(2024, 3, 5, 23, 59, 59);
    const Clock::Override clock([&] { return now; });
    EXPECT_TRUE(m_log.Log(QStringLiteral("<Setup Datadir: /srv/calvetta/>")));
    now = At(2024, 3, 6, 0, 0, 0);
    EXPECT_TRUE(m_log.Log(QStringLiteral("\"News\" 1: subscribe request")));
    EXPECT_TRUE(m_log.Log(QStringLiteral(" ")));

    EXPECT_EQ(Lines(QStringLiteral("logs/05-Mar-2024.txt")),
              QStringList({QStringLiteral("23:59:59 <Setup Datadir: /srv/calvetta/>")}));
    EXPECT_EQ(Lines(QStringLiteral("logs/06-Mar-2024.txt")),
              QStringList(
                  {QStringLiteral("00:00:00 \"News\" 1: subscribe request"), QStringLiteral("00:00:00  ")}));
    // UTF-16LE with its mark, CR LF, and the mark only once however many lines follow.
    EXPECT_EQ(ReadBytes(m_folder.Path(QStringLiteral("logs/06-Mar-2024.txt"))),
              EncodeTextFile(QStringLiteral("00:00:00 \"News\" 1: subscribe request\r\n00:00:00  \r\n")));

    for (const auto& [month, name] :
         {std::pair{1, "Jan"}, std::pair{5, "May"}, std::pair{9, "Sep"}, std::pair{12, "Dec"}})
        EXPECT_EQ(m_log.LogPath(At(2025, month, 1, 12, 0, 0)),
                  m_folder.Path(QStringLiteral("logs/01-%1-2025.txt").arg(QLatin1String(name))));
}

TEST_F(ServiceLogTest, ASyncLogLineNamesTheActionTheAddressAndTheDetail)
{
    const Clock::Override clock(At(2024, 3, 5, 9, 7, 3));
    EXPECT_TRUE(m_log.SyncLog(QStringLiteral("A3B09B21DA6F09"), SyncAction::SubPending,
                              QStringLiteral("anna@example.org"), kNoDetail));
    EXPECT_TRUE(m_log.SyncLog(QStringLiteral("A3B09B21DA6F09"), ReturnedAction(QStringLiteral("HARDBOUNCE")),
                              QStringLiteral("gone@example.org"), kNoDetail));
    EXPECT_TRUE(m_log.SyncLog(QStringLiteral("A3B09B21DA6F09"), SyncAction::Blacklisted,
                              QStringLiteral("spam@example.net"), QStringLiteral("Cheap %1 offers")));

    EXPECT_EQ(Lines(QStringLiteral("sync/A3B09B21DA6F09-20240305.txt")),
              QStringList({QStringLiteral("09:07:03 [SubPending] <anna@example.org>  "),
                           QStringLiteral("09:07:03 [Returned:HARDBOUNCE] <gone@example.org>  "),
                           QStringLiteral("09:07:03 [Blacklisted] <spam@example.net> Cheap %1 offers")}));

    const std::pair<SyncAction, const char*> vocabulary[] = {
        {SyncAction::Blacklisted, "Blacklisted"},
        {SyncAction::Subscribe, "Subscribe"},
        {SyncAction::UpdSubscribe, "UpdSubscribe"},
        {SyncAction::SubPending, "SubPending"},
        {SyncAction::UpdSubPending, "UpdSubPending"},
        {SyncAction::Remove, "Remove"},
        {SyncAction::Forward, "Forward"},
        {SyncAction::Delete, "Delete"},
    };
    for (const auto& [action, text] : vocabulary)
        EXPECT_EQ(SyncActionText(action), QLatin1String(text));
    EXPECT_EQ(ReturnedAction(kReturnedByFilter), QStringLiteral("Returned:Filter"));
}

TEST_F(ServiceLogTest, AnEntryIsOneLineWhateverAnOutsiderPutInIt)
{
    const Clock::Override clock(At(2024, 3, 5, 12, 0, 0));
    const QString hostileSubject =
        QStringLiteral("Win\r\n12:00:00 [Subscribe] <boss@example.org>  \x0b\x1b[2J\x7f") + QChar(0x85) +
        QChar(0x2028) + QChar(0x2029) + QStringLiteral("end");
    const QString hostileAddress = QStringLiteral("evil@example.org\n12:00:00 [Remove] <x@y>");
    EXPECT_TRUE(m_log.SyncLog(QStringLiteral("L1"), SyncAction::Blacklisted, hostileAddress, hostileSubject));
    EXPECT_TRUE(m_log.Log(QStringLiteral("\"News\" 3: from ") + hostileAddress));

    const QStringList sync = Lines(QStringLiteral("sync/L1-20240305.txt"));
    ASSERT_EQ(sync.size(), 1) << sync.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(sync[0], QStringLiteral(
                           "12:00:00 [Blacklisted] <evil@example.org 12:00:00 [Remove] <x@y>> Win  12:00:00 "
                           "[Subscribe] <boss@example.org>    [2J    end"));
    EXPECT_EQ(Lines(QStringLiteral("logs/05-Mar-2024.txt")).size(), 1);
}

TEST_F(ServiceLogTest, WithoutItsFolderALogLosesItsLinesAndSaysSo)
{
    ASSERT_TRUE(QDir(m_folder.Path(QStringLiteral("sync"))).removeRecursively());
    EXPECT_FALSE(m_log.SyncLog(QStringLiteral("L1"), SyncAction::Remove, QStringLiteral("a@b.c"), kNoDetail));
    EXPECT_FALSE(QFileInfo::exists(m_folder.Path(QStringLiteral("sync"))));
    EXPECT_TRUE(m_log.Log(QStringLiteral("still here")));
}

// A full disk: the line that the log cannot take is said on the standard error stream, the journal of a
// service, and the log file is left whole for the lines after it.
TEST_F(ServiceLogTest, ALineThatTheDiskCannotTakeGoesToTheStandardErrorStream)
{
    const Clock::Override clock(At(2024, 3, 5, 10, 0, 0));
    ASSERT_TRUE(m_log.Log(QStringLiteral("first")));
    // The standard error stream goes into a pipe meanwhile: a file would be held to the limit too.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(ends[1], STDERR_FILENO);
    bool written = true;
    {
        testing::FileSizeLimit limit(QFileInfo(m_log.LogPath(Clock::Now())).size() + 4);
        written = m_log.Log(QStringLiteral("Send interrupted by a database error"));
    }
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(ends[1]);
    QByteArray said(4096, '\0');
    said.resize(std::max<qsizetype>(0, ::read(ends[0], said.data(), said.size())));
    ::close(ends[0]);

    EXPECT_FALSE(written);
    EXPECT_TRUE(said.contains("10:00:00 Send interrupted by a database error")) << said.toStdString();
    ASSERT_TRUE(m_log.Log(QStringLiteral("second")));
    EXPECT_EQ(Lines(QStringLiteral("logs/05-Mar-2024.txt")),
              (QStringList{QStringLiteral("10:00:00 first"), QStringLiteral("10:00:00 second")}));
}

} // namespace
} // namespace calvetta::service
