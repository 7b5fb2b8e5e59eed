// The run reads like the service log it writes: load, mark as being sent, prepare and send, end state,
// report. The recipient values, the message and the report come from the pieces beside this one.
#include "service/mailing/mailing_run.h"

#include "mail/compose/mail_session.h"
#include "platform/clock.h"
#include "platform/database/connect_string.h"
#include "platform/profile.h"
#include "service/host/service_settings.h"
#include "service/mailing/job_message.h"
#include "service/mailing/job_preparation.h"
#include "service/mailing/message_maker.h"
#include "service/mailing/recipient_data.h"
#include "service/mailing/recipient_source.h"
#include "service/mailing/send_loop.h"
#include "service/mailing/task_report.h"
#include "storage/command_file.h"
#include "storage/list_chain.h"
#include "storage/program_settings.h"
#include "storage/recordsets.h"

#include <thread>
#include <utility>

#include <QDir>

namespace calvetta::service {

namespace {

constexpr int kSettingChars = 1024;
const QString kSection = QStringLiteral("TAVO");
const QString kNotApplicable = QStringLiteral("n/a");
// The editor's own mailings carry this client id; they end without a report.
const QString kEditorUser = QStringLiteral("0");

constexpr std::int32_t Status(storage::TaskStatus status)
{
    return static_cast<std::int32_t>(status);
}

// Sends each recipient's message through the job message and logs what failed. The next recipient's
// message is made on the maker's thread, stamped by a session of its own with the run's settings.
class JobSender final : public MessageSender
{
public:
    JobSender(const JobMessage& message, mail::CMailSession& session, JobDelivery delivery,
              MailingReporter& reporter)
        : m_message(message), m_session(session), m_delivery(std::move(delivery)), m_reporter(reporter),
          m_maker([this](const JobRecipient& recipient) {
              return m_message.Make(recipient, m_stamper, m_delivery);
          })
    {
        m_stamper.Init(session.List(), QString(), session.MessageIdSetting(), true);
    }

    bool Send(const QString& address, const QStringList& fields,
              const std::function<void()>& meanwhile) override
    {
        std::optional<JobParcel> parcel = m_maker.Take(address);
        if (!parcel)
            parcel = m_message.Make(JobRecipient{address, fields}, m_session, m_delivery);
        const JobSendResult result = m_message.Deliver(*parcel, m_session, m_delivery, meanwhile);
        if (!result.error.isEmpty()) {
            m_reporter.Log(result.error);
            m_reporter.WriteLastError(result.error);
        }
        return result.sent;
    }

    void Prepare(const QString& address, const QStringList& fields) override
    {
        m_maker.Start(JobRecipient{address, fields});
    }

    void CloseConnection() override { m_session.CloseSmtpConnection(); }

private:
    const JobMessage& m_message;
    mail::CMailSession& m_session;
    const JobDelivery m_delivery;
    MailingReporter& m_reporter;
    mail::CMailSession m_stamper; // the maker's, for the stamp alone
    MessageMaker m_maker;         // last: its thread ends before the rest goes
};

} // namespace

MailingSettings MailingSettings::Load(const QString& sharedSettingsPath)
{
    const Profile profile(sharedSettingsPath);
    MailingSettings settings;
    settings.messageId =
        profile.ReadString(kSection, QStringLiteral("MESSAGEID"), settings.messageId, kSettingChars);
    settings.mailer = profile.ReadString(kSection, QStringLiteral("XMAILER"), settings.mailer, kSettingChars);
    settings.heloHostName =
        profile.ReadString(kSection, QStringLiteral("HELOHOSTNAME"), settings.heloHostName, kSettingChars);
    settings.retry = profile.ReadInt(kSection, QStringLiteral("RETRY"), settings.retry);
    settings.messagesPerConnection =
        profile.ReadInt(kSection, QStringLiteral("EXTMAXCON"), settings.messagesPerConnection);
    return settings;
}

MailingRun::MailingRun(MailingEnvironment environment) : m_env(std::move(environment))
{
    if (!m_env.sleep)
        m_env.sleep = [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); };
}

MailingRun::~MailingRun() = default;

bool MailingRun::RunTask(const QString& taskId)
{
    try {
        const bool reachedEnd = Run(taskId);
        m_database.reset();
        return reachedEnd;
    } catch (const db::DatabaseError& error) {
        // The task row stays as the run last wrote it: a task being sent is taken again and resumes.
        Log(QStringLiteral("DB: Error: ") + error.message());
        Log(QStringLiteral("Send interrupted by a database error; the job is taken up again"));
        m_database.reset();
        return false;
    }
}

bool MailingRun::OpenDatabase()
{
    const QString link = ServiceSettings::ReadDatabaseLink(m_env.localSettingsPath);
    try {
        m_database = db::Connection::Open(link);
        return true;
    } catch (const db::DatabaseError&) {
        Log(QStringLiteral("Error: Could not open database connection: %1").arg(db::MaskPassword(link)));
        return false;
    }
}

bool MailingRun::Run(const QString& taskId)
{
    m_database.reset();
    if (!OpenDatabase())
        return false;
    m_settings =
        MailingSettings::Load(QDir(m_env.dataFolder).filePath(QLatin1String(storage::kSharedSettingsFile)));
    m_env.reporter.WriteLastError(QStringLiteral(" "));

    // Lists that cannot be read are a database fault, not a deleted list: the task stays due.
    storage::CListChain chain;
    if (!chain.LoadAll(*m_database, m_env.localSettingsPath, storage::ListLoadOptions::Service(), nullptr,
                       [this](const QString& line) { Log(line); })) {
        Log(QStringLiteral("Error: Could not read the lists; the job is taken up again"));
        return false;
    }
    // A stop of the service leaves the task untouched for its next start. A cancel ends the task for good,
    // so the run goes on to count its recipients: the report then tells how many the mailing had.
    if (m_env.stop.StopRequested() && !m_env.stop.Cancelled())
        return false;

    m_task = TaskRunState{};
    m_task.TASKID = taskId;
    std::optional<MailingMessage> message = LoadTask();
    if (!message) {
        m_task.STATUS = Status(storage::TaskStatus::Finished);
        SaveTaskState();
        return false;
    }
    storage::CListRecord* list = chain.Find(m_task.LISTID);
    if (!list) {
        m_task.STATUS = Status(storage::TaskStatus::Finished);
        Log(QStringLiteral("Error: List does not longer exist! (Job terminated)"));
        SaveTaskState();
        return false;
    }
    // The address column of a linked list is the recipient, not one of its personal fields.
    if (IsLinkedList(*list))
        list->ext.fieldNames.removeAll(list->ext.emailColumn);

    m_task.STATUS = Status(storage::TaskStatus::Sending);
    SaveTaskState();
    m_env.reporter.WriteGuiCommand(storage::GuiCommand::MailingStarted);

    mail::CMailSession session;
    session.Init(list, m_settings.heloHostName, m_settings.messageId, true);
    if (list->smtp.mode == static_cast<std::int32_t>(storage::SmtpMode::PopBeforeSmtp))
        session.VerifyPopLogin();

    m_env.reporter.WriteCurrentJob(list->main.name, m_task.SUBJECT);
    SendJob(*list, session, std::move(*message));
    m_env.reporter.WriteCurrentJob(kNotApplicable, kNotApplicable);

    EndRun();
    if (m_task.STATUS == Status(storage::TaskStatus::Finished))
        SendReportIfAsked(*list, session);
    Log(QString());
    return true;
}

std::optional<MailingMessage> MailingRun::LoadTask()
{
    storage::ATASKS tasks(*m_database);
    tasks.m_filter = storage::Filter::Equals(QStringLiteral("TASKID"), m_task.TASKID);
    if (!tasks.Open() || tasks.IsEOF())
        return std::nullopt;
    m_task.LISTID = tasks.LISTID;
    m_task.ERRORS = tasks.ERRORS;
    m_task.SENT = tasks.SENT;
    m_task.RECIPS = tasks.RECIPS;
    m_task.START_DATE = tasks.START_DATE;
    m_task.END_DATE = tasks.END_DATE;
    m_task.SEND_DATE = tasks.SEND_DATE;
    m_task.STATUS = tasks.STATUS;
    m_task.SUBJECT = tasks.SUBJECT;
    m_task.RECIPIENT = tasks.RECIPIENT;
    m_task.USERID = tasks.USERID;

    const QDir send(QDir(m_env.dataFolder).filePath(QStringLiteral("send")));
    std::optional<MailingMessage> message =
        ReadMailingFile(send.filePath(m_task.TASKID + QStringLiteral(".eml")));
    if (message)
        m_task.filter = ReadRecipientFilter(send.filePath(m_task.TASKID + QStringLiteral(".fil")));
    return message;
}

void MailingRun::SaveTaskState()
{
    try {
        storage::ATASKS tasks(*m_database);
        tasks.m_filter = storage::Filter::Equals(QStringLiteral("TASKID"), m_task.TASKID);
        if (!tasks.Open() || tasks.IsEOF())
            return;
        tasks.Edit();
        tasks.ERRORS = m_task.ERRORS;
        tasks.SENT = m_task.SENT;
        tasks.RECIPS = m_task.RECIPS;
        tasks.START_DATE = m_task.START_DATE;
        tasks.END_DATE = m_task.END_DATE;
        tasks.STATUS = m_task.STATUS;
        tasks.SEND_DATE = m_task.SEND_DATE;
        tasks.Update();
    } catch (const db::DatabaseError& error) {
        Log(QStringLiteral("DB: Update Error: ") + error.message());
    }
}

void MailingRun::SendJob(storage::CListRecord& list, mail::CMailSession& session, MailingMessage message)
{
    OutsideDatabase outside(list, m_env.reporter);
    const std::unique_ptr<JobDatabase> job =
        PrepareJob({m_task, list, *m_database, m_env.dataFolder, m_env.reporter, m_env.stop, outside});
    if (!job)
        return;

    JobEnvironment environment;
    environment.messageIdSetting = m_settings.messageId;
    const JobMessage jobMessage(std::move(message), JobTask{m_task.SUBJECT, m_task.RECIPIENT}, list,
                                environment);
    JobSender sender(jobMessage, session, JobDelivery{m_settings.mailer, m_env.dataFolder}, m_env.reporter);
    const std::unique_ptr<RecipientData> data = MakeRecipientData(list, *m_database, outside, m_env.reporter);

    SendLoop({m_task, list, *job, *data, sender, m_env.reporter, m_env.stop,
              SendSettings{m_settings.retry, m_settings.messagesPerConnection}, [this] { SaveTaskState(); },
              m_env.sleep});
}

void MailingRun::EndRun()
{
    m_task.END_DATE = Clock::NowSeconds();
    Log(QString());
    Log(QStringLiteral("Total:%1 Sent:%2 Errors:%3")
            .arg(m_task.RECIPS)
            .arg(m_task.SENT - m_task.ERRORS)
            .arg(m_task.ERRORS));
    Log(QStringLiteral("End: %1").arg(LogTimeText(m_task.END_DATE)));

    if (m_task.STATUS == Status(storage::TaskStatus::Paused)) {
        Log(QStringLiteral("External SMTP restrictions reached..."));
    } else if (m_env.stop.StopRequested() && m_env.stop.MachineGoingDown()) {
        // Left being sent: the next start of the service resumes the mailing where it stopped.
        Log(QStringLiteral("Send interrupted by shutdown; the job resumes at the next start..."));
    } else {
        if (m_env.stop.StopRequested())
            Log(QStringLiteral("Send terminated by request..."));
        m_task.STATUS = Status(storage::TaskStatus::Finished);
    }
    SaveTaskState();
}

void MailingRun::SendReportIfAsked(const storage::CListRecord& list, mail::CMailSession& session)
{
    if (m_task.USERID == kEditorUser)
        return;
    storage::AUSERDB clients(*m_database);
    clients.m_filter = storage::Filter::Equals(QStringLiteral("USERID"), m_task.USERID);
    storage::ATASKS tasks(*m_database);
    tasks.m_filter = storage::Filter::Equals(QStringLiteral("TASKID"), m_task.TASKID);
    if (!clients.OpenTable() || clients.IsEOF() ||
        clients.USTATUS == static_cast<std::int32_t>(storage::ClientStatus::Disabled) ||
        clients.SENDREP == 0 || !tasks.Open() || tasks.IsEOF())
        return;

    storage::UserRow client = clients;
    client.EMAIL = storage::Scramble(client.EMAIL, storage::ScrambleDirection::Decode, client.LISTID)
                       .toLower()
                       .trimmed();
    const storage::TaskRow row = tasks;
    ReportSettings settings;
    settings.dataFolder = m_env.dataFolder;
    settings.mailerSetting = m_settings.mailer;
    settings.messagesPerConnection = m_settings.messagesPerConnection;
    const QString failure = SendTaskReport(list, client, row, session, settings);
    if (failure.isEmpty()) {
        Log(QStringLiteral("Report Message sent to: %1").arg(client.EMAIL));
    } else {
        Log(QStringLiteral("Error: Could not send Report Message to: %1").arg(client.EMAIL));
        Log(QStringLiteral("Response: ") + failure);
    }
}

} // namespace calvetta::service
