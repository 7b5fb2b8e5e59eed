// The service's two logs in the data folder: the service log, one file a day of everything the service
// does (logs/<dd-Mon-yyyy>.txt), and the sync log, one file a list and day of the member actions of the
// synchronisation passes (sync/<LISTID>-<yyyymmdd>.txt). Both are UTF-16LE, a line an entry, the line
// starting with the local time. Neither folder is created here: the setup makes them, and without one
// its lines are lost and the call answers false. A line that cannot be written to a folder that is there
// (a full disk, a file made read-only) goes to the standard error stream instead, which is the journal
// under systemd, so that what failed is still said somewhere.
#pragma once

#include <mutex>

#include <QDateTime>
#include <QString>

namespace calvetta::service {

// The actions of the sync log, as the member actions of a pass name them.
enum class SyncAction
{
    Blacklisted,   // a message from a blacklisted sender was deleted; detail: its subject
    Subscribe,     // added as active, or a confirmation made a waiting member active
    UpdSubscribe,  // an existing member set active again
    SubPending,    // added, awaiting the confirmation of a double opt-in
    UpdSubPending, // an existing member set to await the confirmation
    Remove,        // a remove request set the member to removed
    Forward,       // a message that no rule took was forwarded
    Delete,        // a message that no rule took was deleted
};

QString SyncActionText(SyncAction action);

// "Returned:" and the kind: "Filter" for the keyword detector, or one of the classifier's kinds
// ("HARDBOUNCE", "SOFTBOUNCE", "GENERALBOUNCE", "MAILBLOCK", "CHALLENGE", "AUTOREPLY", "TRANSIENT").
QString ReturnedAction(const QString& kind);
inline const QString kReturnedByFilter = QStringLiteral("Filter");

// The detail of a sync-log line that has none.
inline const QString kNoDetail = QStringLiteral(" ");

class ServiceLog
{
public:
    explicit ServiceLog(QString dataFolder);

    // Appends "HH:mm:ss " and the text to the day's service log.
    bool Log(const QString& text);

    // Appends "HH:mm:ss [action] <address> detail" to the list's sync log of the day.
    bool SyncLog(const QString& listId, const QString& action, const QString& address, const QString& detail);
    bool SyncLog(const QString& listId, SyncAction action, const QString& address, const QString& detail)
    {
        return SyncLog(listId, SyncActionText(action), address, detail);
    }

    QString LogPath(const QDateTime& when) const;
    QString SyncLogPath(const QString& listId, const QDateTime& when) const;

private:
    bool AppendLine(const QString& path, const QDateTime& when, const QString& text);

    QString m_dataFolder;
    // The service's threads never interleave their lines.
    std::mutex m_mutex;
};

} // namespace calvetta::service
