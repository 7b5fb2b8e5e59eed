// The first-mailing example as a user runs it: the messages are in the pickup folder afterwards, one for
// each member and filled in with the member's own values; and a run that cannot finish says why and
// leaves nothing of itself behind.
#include "platform/database/connect_string.h"
#include "storage/list_record.h"
#include "storage/member_table.h"
#include "storage/recordsets.h"
#include "support/temp_folder.h"

#include <csignal>
#include <gtest/gtest.h>
#include <map>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace calvetta::testing {
namespace {

const QString kExample = QStringLiteral(CALVETTA_FIRST_MAILING);
// Far longer than the example takes; a guard against a hang.
constexpr int kPatienceMs = 180'000;

struct Outcome
{
    int exitCode = -1;
    QString output, errors;
};

Outcome RunExample(const QString& program, const QStringList& arguments)
{
    QProcess example;
    example.start(program, arguments);
    EXPECT_TRUE(example.waitForFinished(kPatienceMs));
    return {example.exitCode(), QString::fromLocal8Bit(example.readAllStandardOutput()),
            QString::fromLocal8Bit(example.readAllStandardError())};
}

bool IsEmptyFolder(const QString& path)
{
    return QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

TEST(FirstMailing, EveryMemberHasAMessageOfItsOwnInThePickupFolder)
{
    const TempFolder folder;
    const QString sample = folder.Path(QStringLiteral("sample"));
    const Outcome outcome = RunExample(kExample, {sample});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output.toStdString() << outcome.errors.toStdString();
    const QString pickup = sample + QStringLiteral("/pickup/");
    EXPECT_TRUE(outcome.output.contains(pickup)) << outcome.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(sample + QStringLiteral("/data/tavosvc.lock")))
        << "the service still runs";

    // The pickup files by their recipient.
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(pickup).entryList({QStringLiteral("*.eml")}, QDir::Files)) {
        const QByteArray file = ReadBytes(pickup + name);
        const QByteArray receiver = file.split('\n').value(1).trimmed();
        ASSERT_TRUE(receiver.startsWith("x-receiver: ")) << name.toStdString();
        EXPECT_TRUE(files.emplace(QString::fromUtf8(receiver.mid(12)), file).second)
            << "two files for " << receiver.data();
        EXPECT_TRUE(outcome.output.contains(name)) << name.toStdString();
    }

    // The members, as the example stored them, each with the first name and the city that it gave.
    const auto connection =
        db::Connection::Open(db::EmbeddedConnectString(sample + QStringLiteral("/data/tavo.accdb")));
    storage::ALISTDB lists(*connection);
    ASSERT_TRUE(lists.OpenTable());
    ASSERT_EQ(lists.GetRecordCount(), 1);
    ASSERT_EQ(lists.F1, QStringLiteral("First"));
    ASSERT_EQ(lists.F2, QStringLiteral("City"));
    storage::Database members(*connection);
    ASSERT_TRUE(members.OpenTable(lists.DBTABLE));
    ASSERT_GE(members.GetRecordCount(), 2);
    EXPECT_EQ(static_cast<qint64>(files.size()), members.GetRecordCount());
    for (; !members.IsEOF(); members.MoveNext()) {
        const QByteArray& file = files[members.TAVO_EMAIL];
        SCOPED_TRACE(members.TAVO_EMAIL.toStdString());
        const QByteArray first = members.TAVO_F0.toUtf8(), city = members.TAVO_F1.toUtf8();
        EXPECT_TRUE(file.contains("To: \"" + first + "\" <" + members.TAVO_EMAIL.toUtf8() + ">\r\n"));
        EXPECT_TRUE(file.contains("Subject: News for " + first + "\r\n"));
        EXPECT_TRUE(file.contains("Hello " + first + ",\r\n"));
        EXPECT_TRUE(file.contains("sent to " + members.TAVO_EMAIL.toUtf8() + " in " + city + "."));
        EXPECT_FALSE(file.contains("[First]") || file.contains("[City]") || file.contains("##"));
        EXPECT_EQ(members.TAVO_RCVD, 1);
    }
}

TEST(FirstMailing, ARunThatCannotFinishSaysWhyAndLeavesNothingBehind)
{
    const TempFolder folder;

    // A folder that holds something is not the example's to use.
    const QString taken = folder.Path(QStringLiteral("taken"));
    ASSERT_TRUE(QDir().mkpath(taken));
    WriteBytes(taken + QStringLiteral("/notes.txt"), "mine");
    Outcome outcome = RunExample(kExample, {taken});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.errors.contains(QStringLiteral("is not empty"))) << outcome.errors.toStdString();
    EXPECT_EQ(QDir(taken).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("notes.txt")});

    // A service that cannot run: the example quotes it and empties its folder again.
    const QString programs = folder.Path(QStringLiteral("programs"));
    ASSERT_TRUE(QDir().mkpath(programs));
    const QString example = programs + QStringLiteral("/first_mailing");
    ASSERT_TRUE(QFile::copy(kExample, example));
    WriteBytes(programs + QStringLiteral("/tavosvc"),
               "#!/bin/sh\necho 'The data directory is gone.'\nexit 1\n");
    ASSERT_TRUE(QFile::setPermissions(programs + QStringLiteral("/tavosvc"), QFileDevice::ReadOwner |
                                                                                 QFileDevice::WriteOwner |
                                                                                 QFileDevice::ExeOwner));
    const QString empty = folder.Path(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(empty));
    outcome = RunExample(example, {empty});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.errors.contains(QStringLiteral("The data directory is gone.")))
        << outcome.errors.toStdString();
    EXPECT_TRUE(outcome.errors.contains(QStringLiteral("removed again"))) << outcome.errors.toStdString();
    EXPECT_TRUE(IsEmptyFolder(empty));

    // A folder that the example made is gone again.
    const QString made = folder.Path(QStringLiteral("made"));
    EXPECT_EQ(RunExample(example, {made}).exitCode, 1);
    EXPECT_FALSE(QFileInfo::exists(made));

    // Interrupted while the service works: the example ends the service and cleans up all the same.
    const QString pidFile = programs + QStringLiteral("/service.pid");
    WriteBytes(programs + QStringLiteral("/tavosvc"),
               "#!/bin/sh\necho $$ > '" + pidFile.toUtf8() + "'\nexec sleep 600\n");
    QProcess interrupted;
    interrupted.start(example, {empty});
    ASSERT_TRUE(interrupted.waitForStarted());
    while (ReadBytes(pidFile).isEmpty())
        ASSERT_TRUE(interrupted.state() == QProcess::Running && !interrupted.waitForFinished(20));
    ::kill(static_cast<pid_t>(interrupted.processId()), SIGTERM);
    ASSERT_TRUE(interrupted.waitForFinished(kPatienceMs));
    EXPECT_EQ(interrupted.exitCode(), 1);
    EXPECT_TRUE(interrupted.readAllStandardError().contains("Interrupted"));
    EXPECT_TRUE(IsEmptyFolder(empty));
    EXPECT_FALSE(
        QFileInfo::exists(QStringLiteral("/proc/") + QString::fromUtf8(ReadBytes(pidFile).trimmed())))
        << "the service still runs";
}

} // namespace
} // namespace calvetta::testing
