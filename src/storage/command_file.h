// The command file svccom9.brenik in the data folder: the one channel between the service and the other
// programs. The main program leaves a command for the service there; the service publishes what it is
// doing and how far it has got; the editor and the wizard ask the main program to refresh its views.
// Every program reads and writes it through this class, in section SCT, rewritten in place under its
// lock because the service writes it once a recipient.
#pragma once

#include "platform/profile.h"

#include <QString>

namespace calvetta::storage {

inline constexpr char kCommandFileName[] = "svccom9.brenik";

// The commands of SCCommand. A command is taken once: reading it and resetting it to "0" is one step.
namespace ServiceCommand {
inline const QString None = QStringLiteral("0");
inline const QString Synchronize = QStringLiteral("SAR");
inline const QString CancelPrefix = QStringLiteral("DEL_"); // followed by the TASKID
inline QString Cancel(const QString& taskId)
{
    return CancelPrefix + taskId;
}
} // namespace ServiceCommand

// The values of SVCStatus and SCTStatus.
namespace ServiceStatus {
inline const QString Idle = QStringLiteral("0");
inline const QString Synchronizing = QStringLiteral("SAR");
inline const QString SendingPrefix = QStringLiteral("SEND_"); // followed by the TASKID
inline QString Sending(const QString& taskId)
{
    return SendingPrefix + taskId;
}
} // namespace ServiceStatus

// The refresh requests of SVCGUICommand.
namespace GuiCommand {
inline const QString None = QStringLiteral("0");
inline const QString RefreshAll = QStringLiteral("UA");
inline const QString RefreshLists = QStringLiteral("UL");
inline const QString MailingStarted = QStringLiteral("UT");
inline const QString MailingEnded = QStringLiteral("UTR");
} // namespace GuiCommand

// SCTMessages, SCTSent, SCTError, SCTRetry: always written together.
struct ServiceProgress
{
    int messages = 0; // recipients of the mailing
    int sent = 0;     // recipients processed, failed ones included
    int errors = 0;   // recipients failed
    int retry = 0;    // number of the retry pass

    bool operator==(const ServiceProgress&) const = default;
};

// SCTList and SCTSubject: the list and the phase of a pass or the subject of a mailing.
struct CurrentJob
{
    QString list;
    QString subject;

    bool operator==(const CurrentJob&) const = default;
};

class CommandFile
{
public:
    explicit CommandFile(const QString& dataFolder);

    const QString& path() const { return m_profile.path(); }

    // The service, at its start: the file holds only its mark and comment line, so that every key and any
    // command left from before are gone. False when it cannot be written.
    bool Recreate();

    // The service's side. The writers report whether the file took the value; the service does not look.
    QString TakeServiceCommand(); // the waiting command, reset to "0"; empty when there is none
    bool WriteServiceStatus(const QString& status);
    bool WriteSctStatus(const QString& status);
    bool WriteListLock(const QString& lock); // "1" while a pass runs, "0" otherwise
    bool WriteGuiCommand(const QString& command);
    bool WriteLastError(const QString& text); // " " clears it
    bool WriteProgress(const ServiceProgress& progress);
    bool WriteCurrentJob(const CurrentJob& job);
    bool WriteVersion(const QString& version);

    // The other programs' side.
    // Leaves a command for the service; false, with nothing written, while an earlier command still
    // waits, so that no command overwrites another that the service has not yet seen.
    bool WriteServiceCommand(const QString& command);
    QString TakeGuiCommand(); // the waiting refresh request, reset to "0"; empty when there is none
    QString ReadServiceStatus(const QString& fallback = QStringLiteral(" ")) const;
    QString ReadSctStatus(const QString& fallback) const;
    QString ReadListLock() const;
    QString ReadVersion(const QString& fallback) const;
    QString ReadLastError() const; // trimmed
    CurrentJob ReadCurrentJob() const;
    ServiceProgress ReadProgress() const;

private:
    QString Read(const char* key, const QString& fallback) const;
    bool Write(const char* key, const QString& value);
    QString Take(const char* key);

    Profile m_profile;
};

} // namespace calvetta::storage
