// What the steps of a synchronisation pass share. `MailboxPass` is the service's state for the whole pass
// (settings, database, blacklist, the log and the stop check); `ListWork` is one list's part of it (the
// list, its mail session, its clients, its counters and, while it is read, its mailbox). Every rule and
// handler for a received message takes a ListWork and the message's position in the mailbox.
#pragma once

#include "service/mailbox/mailbox.h"
#include "service/mailbox/mailbox_settings.h"
#include "service/mailing/list_statistics.h"
#include "service/mailing/mailing_host.h"
#include "storage/string_array_file.h"

#include <map>
#include <optional>
#include <vector>

#include <QString>

namespace calvetta::db {
class Connection;
}
namespace calvetta::storage {
struct CListRecord;
}
namespace calvetta::mail {
class CMailSession;
class KitEmail;
} // namespace calvetta::mail

namespace calvetta::service {

// One client of the list being worked: an outside account that may post mailings by mail. The texts are
// decoded from their scrambled columns and trimmed; the address is lower case.
struct ListClient
{
    QString id; // USERID
    QString address;
    QString sendPassword;
    QString testPassword;
    QString testDataPassword; // held, but used by no rule
};

// Where the pass reports: the service log, the command file and the lists' sync logs.
class PassReporter
{
public:
    virtual ~PassReporter() = default;

    // One line of the service log; the text is made one line whatever an outsider put in it.
    virtual void Log(const QString& text) = 0;
    // The last error or notable event (SCTET); " " clears it.
    virtual void WriteLastError(const QString& text) = 0;
    // The list and the phase being worked (SCTList, SCTSubject).
    virtual void WriteCurrentJob(const QString& list, const QString& subject) = 0;
    // One line of the list's sync log: action, address and detail (" " for none; see service_log.h).
    virtual void SyncLog(const QString& listId, const QString& action, const QString& address,
                         const QString& detail) = 0;
};

// The returned-mail classifier as the returned-mail policy asks it: one message at a time, keeping only
// the results of the last one.
class ReturnedMailClassifier
{
public:
    virtual ~ReturnedMailClassifier() = default;

    // False when the message holds nothing to examine; the results then stay as they were.
    virtual bool ExamineEmail(const mail::KitEmail& email) = 0;
    virtual int BounceType() const = 0; // 0..15
    virtual QString BounceAddress() const = 0;
};

// The requests whose response could not be spooled (a full disk), kept in the mailbox for a later pass,
// with whether their member change is stored already. The service holds them from pass to pass, so that
// a request worked again is counted and logged once and its stored change counts as made.
class KeptRequests
{
public:
    // Empty when the request was not kept back; else whether its member change is stored.
    std::optional<bool> Find(const QString& key) const
    {
        const auto found = m_requests.find(key);
        return found == m_requests.end() ? std::nullopt : std::optional<bool>(found->second);
    }
    void Keep(const QString& key, bool changed) { m_requests[key] = changed; }
    void Forget(const QString& key) { m_requests.erase(key); }

private:
    std::map<QString, bool> m_requests;
};

struct MailboxPass
{
    QString dataFolder; // DATADIR, ending with a slash
    MailboxSettings settings;
    db::Connection& database;
    storage::CStringArrayFile blacklist; // lower case
    PassReporter& reporter;
    StopSignal& stop;
    KeptRequests& kept;
};

struct ListWork
{
    MailboxPass& pass;
    storage::CListRecord& list; // its member count (recipients) changes as members come and go
    mail::CMailSession& session;
    ReturnedMailClassifier& classifier;
    std::vector<ListClient> clients; // in the order the database gave them
    PassCounters counters;
    Mailbox* mailbox = nullptr; // while the list's mailbox is being read

    // Short ways to the pass's log, used by every step.
    void Log(const QString& text) { pass.reporter.Log(text); }
    void LogAndReport(const QString& text)
    {
        pass.reporter.Log(text);
        pass.reporter.WriteLastError(text);
    }
    void SyncLog(const QString& action, const QString& address, const QString& detail);
};

} // namespace calvetta::service
