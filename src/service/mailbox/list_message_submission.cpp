// A client's list message turned into a mailing due at once. The order is what keeps a message from being
// lost or doubled: the note that ties the message to its TASKID, then the message file, then the task
// row, and only then does the message leave the mailbox. A crash anywhere in between leaves the message
// in the mailbox, and reading it again finds the note: a TASKID without its row is taken up where it was
// left, a TASKID with its row means the mailing exists and the message only has to leave.
#include "mail/compose/mail_session.h"
#include "mail/kit/kit_email.h"
#include "platform/clock.h"
#include "platform/identifier.h"
#include "service/mailbox/list_clients.h"
#include "service/mailbox/pass_context.h"
#include "service/mailbox/submission_notes.h"
#include "storage/list_record.h"
#include "storage/recordsets.h"

#include <QDir>
#include <QFile>

namespace calvetta::service {

namespace {

// Enough to pass over identifiers that the editor or the main program took in the same instant.
constexpr int kIdentifierTries = 100;

enum class NotedTask
{
    None,     // not noted: the message is new
    Missing,  // noted, but the row was never added: the submission is taken up with the same TASKID
    Foreign,  // the TASKID belongs to another mailing: a new one is needed
    Standing, // the mailing exists: waiting, being sent, paused, done or cancelled
};

QString Text(const char* format)
{
    return QString::fromLatin1(format);
}

storage::Filter TaskFilter(const QString& taskId)
{
    return storage::Filter::Equals(QStringLiteral("TASKID"), taskId);
}

// The text as the row's column holds it: a subject longer than the column is cut rather than keeping the
// mailing from being stored at all.
QString FitColumn(const QString& text, const char* column)
{
    for (const auto& definition : storage::TaskRow::Table().columns) {
        if (QLatin1String(definition.name) != QLatin1String(column) || text.size() <= definition.width)
            continue;
        qsizetype end = definition.width;
        if (text[end - 1].isHighSurrogate())
            --end;
        return text.left(end);
    }
    return text;
}

class Submission
{
public:
    Submission(ListWork& work, const ListClient& client, const QString& subject, int position,
               const mail::KitEmail& message)
        : m_work(work), m_client(client), m_subject(subject), m_position(position), m_message(message),
          m_notes(work.pass.dataFolder, work.list.main.identifier),
          m_key(SubmissionNotes::KeyOf(work.list.main.identifier, client.id, message.GetMime()))
    {}

    bool Run()
    {
        const std::optional<QString> noted = m_notes.TaskOf(m_key);
        const NotedTask state = noted ? StateOf(*noted) : NotedTask::None;
        if (state == NotedTask::Standing) {
            m_notes.Note(m_key, *noted); // seen again: the note is kept for as long as the message is there
            return LeaveAgain(*noted);
        }
        const QString taskId = state == NotedTask::Missing ? *noted : NewTaskId();
        if (!m_notes.Note(m_key, taskId) || !m_message.SaveEml(MessageFile(taskId)) || !AddTaskRow(taskId))
            return Failed(Text("\"%1\" Save and Schedule failed! (%2) received from %3"));
        m_work.Log(Text("\"%1\" Message for List (%2) received from %3")
                       .arg(m_work.list.main.name, m_subject, m_client.address));

        const bool left = m_work.mailbox->Finish(m_position);
        if (left && m_work.mailbox->transport() == Transport::Pop3)
            m_work.session.SessionTasks() << taskId;
        if (!left)
            Failed(Text("\"%1\" Move IMAP failed! (%2) received from %3"));
        ConfirmIfAsked();
        return left;
    }

private:
    QString MessageFile(const QString& taskId) const
    {
        return QDir(m_work.pass.dataFolder).filePath(QStringLiteral("send/%1.eml").arg(taskId));
    }

    NotedTask StateOf(const QString& taskId) const
    {
        storage::ATASKS tasks(m_work.pass.database);
        tasks.m_filter = TaskFilter(taskId);
        if (!tasks.Open())
            throw db::DatabaseError(QStringLiteral("the tasks cannot be read"));
        if (tasks.IsEOF())
            return NotedTask::Missing;
        if (tasks.LISTID != m_work.list.main.identifier || tasks.USERID != m_client.id)
            return NotedTask::Foreign;
        // A mailing that the administrator cancelled stays cancelled: its message only leaves.
        return NotedTask::Standing;
    }

    // A fresh identifier that no row and no file of the send folder has yet.
    QString NewTaskId() const
    {
        QString taskId;
        for (int attempt = 0; attempt < kIdentifierTries; ++attempt) {
            taskId = NewIdentifier();
            storage::ATASKS tasks(m_work.pass.database);
            tasks.m_filter = TaskFilter(taskId);
            if (!tasks.Open())
                throw db::DatabaseError(QStringLiteral("the tasks cannot be read"));
            if (tasks.IsEOF() && !QFile::exists(MessageFile(taskId)))
                break;
        }
        return taskId;
    }

    bool AddTaskRow(const QString& taskId) const
    {
        try {
            storage::ATASKS tasks(m_work.pass.database);
            tasks.m_filter = TaskFilter(taskId);
            if (!tasks.Open())
                return false;
            tasks.AddNew();
            tasks.TASKID = taskId;
            tasks.LISTID = m_work.list.main.identifier;
            tasks.USERID = m_client.id;
            tasks.STATUS = static_cast<std::int32_t>(storage::TaskStatus::Waiting);
            tasks.SEND_DATE = Clock::NowSeconds(); // due at once
            tasks.SUBJECT = FitColumn(m_subject, "SUBJECT");
            tasks.MSGDESC = FitColumn(Text("Message received from %1").arg(m_client.address), "MSGDESC");
            return tasks.Update();
        } catch (const db::DatabaseError&) {
            return false;
        }
    }

    // The message was read again while its mailing stands: it only leaves the mailbox now.
    bool LeaveAgain(const QString& taskId)
    {
        m_work.Log(Text("\"%1\" Message for List (%2) received from %3 is already scheduled (%4)")
                       .arg(m_work.list.main.name, m_subject, m_client.address, taskId));
        if (m_work.mailbox->Finish(m_position))
            return true;
        return Failed(Text("\"%1\" Move IMAP failed! (%2) received from %3"));
    }

    bool Failed(const QString& format)
    {
        m_work.LogAndReport(format.arg(m_work.list.main.name, m_subject, m_client.address));
        return false;
    }

    void ConfirmIfAsked()
    {
        try {
            storage::AUSERDB clients(m_work.pass.database);
            clients.m_filter = storage::Filter::Equals(QStringLiteral("USERID"), m_client.id);
            if (!clients.OpenTable() || clients.IsEOF() || clients.SENDSEND == 0)
                return;
            storage::UserRow client = clients;
            m_work.Log(Text("\"%1\" Send Message confirmation message to %2")
                           .arg(m_work.list.main.name, m_client.address));
            SendSubmitConfirmation(m_work, m_client.address, m_subject, client);
        } catch (const db::DatabaseError&) {
            // No confirmation; the mailing stands.
        }
    }

    ListWork& m_work;
    const ListClient& m_client;
    const QString& m_subject;
    const int m_position;
    const mail::KitEmail& m_message;
    const SubmissionNotes m_notes;
    const QString m_key;
};

} // namespace

bool SubmitListMessage(ListWork& work, const ListClient& client, const QString& subject, int position)
{
    // The task table must answer before the message is touched; it is read again for every step.
    storage::ATASKS tasks(work.pass.database);
    tasks.m_filter = TaskFilter(QString());
    if (!tasks.Open())
        return false;
    const std::unique_ptr<mail::KitEmail> message = work.mailbox->FetchWhole(position);
    if (!message)
        return true; // it stays in the mailbox for the next pass
    try {
        return Submission(work, client, subject, position, *message).Run();
    } catch (const db::DatabaseError&) {
        return false; // the tasks could not be read: nothing is stored, the message stays
    }
}

} // namespace calvetta::service
