// What a mailing run needs from the service that runs it: the stop check between recipients, the service
// log, and the keys of the command file through which the main program watches the mailing. The service
// host implements both; a test implements them to watch and to stop the run where it likes.
#pragma once

#include <QString>

namespace calvetta::service {

class StopSignal
{
public:
    virtual ~StopSignal() = default;

    // The check before every recipient, between pages of the preparation and during a break: true means
    // leave now, and stays true for the rest of the run. It also takes the main program's waiting
    // command, so that a cancel of the running mailing is seen here.
    virtual bool StopRequested() = 0;

    // True when the stop came because the machine is going down. The mailing is then left being sent,
    // to be resumed at the next start; the stop control and a cancel end it instead.
    virtual bool MachineGoingDown() = 0;

    // True when the stop is the main program's cancel of the mailing being sent, which ends the mailing
    // however early in its run it comes.
    virtual bool Cancelled() = 0;
};

// The four progress keys, always written together.
struct MailingProgress
{
    int recipients = 0; // of the mailing
    int processed = 0;  // send attempts, failed ones included (SENT)
    int failed = 0;     // failed attempts of this run (ERRORS)
    int retryPass = 0;  // 0 for the first pass

    bool operator==(const MailingProgress&) const = default;
};

class MailingReporter
{
public:
    virtual ~MailingReporter() = default;

    // One line of the service log.
    virtual void Log(const QString& text) = 0;
    // The last error or notable event of the mailing (SCTET); " " clears it.
    virtual void WriteLastError(const QString& text) = 0;
    // Written after every recipient, so that the main program's view is never more than one behind.
    virtual void WriteProgress(const MailingProgress& progress) = 0;
    // The list and the subject of the mailing being sent; "n/a" for both afterwards.
    virtual void WriteCurrentJob(const QString& list, const QString& subject) = 0;
    // A refresh request for the main program ("UT" when a mailing starts).
    virtual void WriteGuiCommand(const QString& command) = 0;
};

} // namespace calvetta::service
