// The notes that tie a client's received message to the mailing it became. A message leaves its mailbox
// only after its file and its task row are stored, so it may be read again while its mailing exists: after
// a crash before the POP3 session ended, after a failed IMAP move, after a failed POP3 deletion. Each
// mailing is noted under a key made from the message's own bytes (which a mailbox gives the same at every
// reading), and the message read again is known by it and becomes no second mailing.
//
// One small file per message in DATADIR/received/, named by the list and the key and holding the TASKID.
// A note is renewed whenever its message is seen; one that no message has renewed for 30 days is
// forgotten, since its message has long left the mailbox.
#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

namespace calvetta::service {

class SubmissionNotes
{
public:
    SubmissionNotes(const QString& dataFolder, const QString& listId);

    // The key of a client's message: its list, its client and every byte of it.
    static QString KeyOf(const QString& listId, const QString& clientId, const QByteArray& message);

    // The TASKID noted for the message, if any.
    std::optional<QString> TaskOf(const QString& key) const;
    // Notes the TASKID for the message, or renews the note; false when the note cannot be written.
    bool Note(const QString& key, const QString& taskId) const;
    // Forgets the list's notes that were last written before the time (seconds since 1970).
    void ForgetWrittenBefore(std::int64_t seconds) const;

    static constexpr std::int64_t kKeptSeconds = 30 * 24 * 3600;

private:
    QString PathOf(const QString& key) const;

    QString m_folder;
    QString m_listId;
};

} // namespace calvetta::service
