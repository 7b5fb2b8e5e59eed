// first_mailing: the system at work, from nothing to a mailing in a pickup folder. It makes a sample
// installation on the embedded database (in the folder it is given, or in a fresh temporary one), with
// one list in pickup-folder mode, a few members and a mailing due at once; runs the real service,
// "tavosvc -console", on it until the mailing has ended; stops the service with its stop control; and
// says where the members' messages are. On a failure it says why and removes what it made.
//
// It is built into build/bin beside tavosvc, because it runs the service program that stands beside it,
// as the main program will; the service finds the installation through $CALVETTA_DOCUMENTS.
#include "failure.h"
#include "platform/database/connection.h"
#include "platform/paths.h"
#include "sample_installation.h"
#include "service_run.h"
#include "storage/recordsets.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace calvetta::example {

namespace {

// Far longer than three members take; a guard against a service that never gets to the mailing.
constexpr std::chrono::seconds kMailingPatience{120};

constexpr int kUsageError = 2;

void Print(const QString& text, FILE* stream = stdout)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

std::optional<storage::TaskRow> StoredTask(db::Connection& connection, const QString& taskId)
{
    storage::ATASKS tasks(connection);
    tasks.m_filter = storage::Filter::Equals(QStringLiteral("TASKID"), taskId);
    if (!tasks.Open() || tasks.IsEOF())
        return std::nullopt;
    return tasks;
}

bool MailingHasEnded(db::Connection& connection, const QString& taskId)
{
    const auto task = StoredTask(connection, taskId);
    return task && task->STATUS == static_cast<std::int32_t>(storage::TaskStatus::Finished);
}

// A pickup file begins with its envelope: "x-sender: ..." and "x-receiver: ...".
QString RecipientOf(const QString& pickupFile)
{
    QFile file(pickupFile);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(unreadable)");
    for (int line = 0; line < 2 && !file.atEnd(); ++line) {
        const QByteArray text = file.readLine().trimmed();
        if (text.startsWith("x-receiver:"))
            return QString::fromUtf8(text.mid(11).trimmed());
    }
    return QStringLiteral("(no recipient)");
}

QString PickupListing(const QString& folder)
{
    std::vector<std::pair<QString, QString>> files; // recipient, name
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.eml")}, QDir::Files))
        files.emplace_back(RecipientOf(QDir(folder).filePath(name)), name);
    std::sort(files.begin(), files.end());
    QString listing =
        QStringLiteral("The members' messages are in the pickup folder %1, one file each:\n").arg(folder);
    for (const auto& [recipient, name] : files)
        listing += QStringLiteral("  %1  for %2\n").arg(name, recipient);
    return listing;
}

// `claimed` names the folder once the sample is being made there, for the last word on a failure.
int Run(const QString& folderArgument, QString& claimed)
{
    const QString program = ProgramFolder() + QStringLiteral("tavosvc");
    if (!QFileInfo(program).isExecutable())
        throw Failure(QStringLiteral("The service program %1 is missing: build it first.").arg(program));

    SampleFolder folder(folderArgument);
    claimed = folder.path();
    const SampleInstallation sample = MakeSampleInstallation(folder);
    Print(QStringLiteral(
              "Made a sample installation in %1:\n"
              "  documents/Brenik Calvetta/local9.brenik  where the data folder and the database are\n"
              "  data/  config9.brenik, the database tavo.accdb, the service log in logs/ and the "
              "mailing in send/\n"
              "  the list \"%2\" with %3 members, sending into pickup/\n"
              "  the mailing \"%4\", due now\n")
              .arg(folder.path(), sample.listName)
              .arg(sample.members)
              .arg(sample.subject));

    const auto connection = db::Connection::Open(sample.databaseLink);
    Print(QStringLiteral("Running %1 -console until the mailing has ended ...\n").arg(program));
    ServiceRun service(program);
    service.WaitUntil([&] { return MailingHasEnded(*connection, sample.taskId); }, kMailingPatience,
                      QStringLiteral("the end of the mailing"));
    service.Stop();
    Print(QStringLiteral("The service has stopped. Its console said:\n") + service.Console());

    const auto task = StoredTask(*connection, sample.taskId);
    if (!task)
        throw Failure(QStringLiteral("The mailing's task row is gone."));
    Print(QStringLiteral("The mailing has ended: %1 of %2 recipients served, %3 errors.\n")
              .arg(task->SENT - task->ERRORS)
              .arg(task->RECIPS)
              .arg(task->ERRORS));
    Print(PickupListing(sample.pickupFolder));
    folder.Keep();
    return EXIT_SUCCESS;
}

} // namespace

} // namespace calvetta::example

int main(int argc, char** argv)
{
    using namespace calvetta::example;
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.size() > 1 || (!arguments.isEmpty() && arguments.front().startsWith(QLatin1Char('-')))) {
        Print(
            QStringLiteral("usage: first_mailing [FOLDER]\n"
                           "Makes a sample installation in FOLDER (missing or empty), or in a new temporary "
                           "folder,\nsends its first mailing with the service and says where the messages "
                           "are.\n"),
            stderr);
        return kUsageError;
    }
    CatchInterruptions();
    QString claimed;
    QString reason;
    try {
        return Run(arguments.value(0), claimed);
    } catch (const Failure& failure) {
        reason = failure.reason();
    } catch (const calvetta::db::DatabaseError& error) {
        reason = error.message();
    }
    Print(QStringLiteral("first_mailing: ") + reason.trimmed() + QLatin1Char('\n'), stderr);
    if (!claimed.isEmpty())
        Print(QStringLiteral("first_mailing: what it made in %1 is removed again.\n").arg(claimed), stderr);
    return EXIT_FAILURE;
}
