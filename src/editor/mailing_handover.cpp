#include "editor/mailing_handover.h"

#include "editor/subset_history.h"
#include "editor/subset_members.h"
#include "mail/compose/mail_session.h"
#include "platform/identifier.h"
#include "storage/command_file.h"
#include "storage/list_record.h"
#include "storage/message_file.h"
#include "storage/scheduled_mailing.h"

#include <QDir>
#include <QFile>

namespace calvetta::editor {

namespace {

// The session only binds the list's sender to the message: the service makes the Message-ID and the
// host name of every member's message itself.
const QString kAutomatic = QStringLiteral("auto");

std::variant<QByteArray, QString> ComposeForList(const storage::CListRecord& list,
                                                 storage::CTmsgMessage& message, const QString& scratchFolder)
{
    using Result = std::variant<QByteArray, QString>;
    if (!QDir().mkpath(scratchFolder))
        return Result(std::in_place_index<1>,
                      QStringLiteral("The folder %1 cannot be made.").arg(scratchFolder));
    const QString path = QDir(scratchFolder).filePath(QStringLiteral("handover-%1.eml").arg(NewIdentifier()));
    mail::CMailSession session;
    session.Init(&list, kAutomatic, kAutomatic, false);
    const mail::ComposeOutcome composed = session.TMSG2MIME(message, list.main.address, path);
    QFile file(path);
    if (!composed) {
        file.remove();
        return Result(std::in_place_index<1>, composed.error);
    }
    if (!file.open(QIODevice::ReadOnly))
        return Result(std::in_place_index<1>,
                      QStringLiteral("The composed message %1 cannot be read.").arg(path));
    QByteArray bytes = file.readAll();
    file.close();
    file.remove();
    return Result(std::in_place_index<0>, std::move(bytes));
}

} // namespace

std::int64_t DueTime(const ScheduleChoice& choice)
{
    QDateTime due = choice.sendNow ? choice.openedAt : QDateTime(choice.day, choice.time);
    due.setTime(QTime(due.time().hour(), due.time().minute()));
    return due.toSecsSinceEpoch();
}

std::variant<Handover, QString> PrepareHandover(const storage::CListRecord& list,
                                                storage::CTmsgMessage& message, const ScheduleChoice& choice,
                                                const db::Dialect& dialect, const QString& scratchFolder)
{
    using Result = std::variant<Handover, QString>;
    if (const auto refused = RefuseSubsetCondition(list, dialect, choice.condition))
        return Result(std::in_place_index<1>,
                      QStringLiteral("The subset condition is refused: %1").arg(*refused));
    auto composed = ComposeForList(list, message, scratchFolder);
    if (composed.index() == 1)
        return Result(std::in_place_index<1>, std::get<1>(composed));

    Handover handover;
    handover.task = storage::NewMailingTask(message.m_strListId, DueTime(choice));
    handover.task.SUBJECT = message.m_strSubject;
    handover.task.MSGDESC = choice.description;
    handover.task.RECIPIENT = message.m_strToForm;
    handover.message = std::get<0>(std::move(composed));
    handover.condition = choice.condition;
    return Result(std::in_place_index<0>, std::move(handover));
}

HandoverOutcome CompleteHandover(db::Connection& database, const QString& dataFolder,
                                 const Handover& handover)
{
    HandoverOutcome outcome;
    outcome.failure =
        storage::ScheduleMailing(database, dataFolder, handover.task, handover.message, handover.condition);
    if (!outcome.scheduled())
        return outcome;

    if (!handover.condition.isEmpty()) {
        const QString path = SubsetHistory::PathFor(dataFolder, handover.task.LISTID);
        SubsetHistory history;
        // A history that cannot be read is not replaced by this one condition.
        if (!history.Load(path))
            outcome.historyFailure = QStringLiteral("The subset history %1 cannot be read.").arg(path);
        else if (history.Add(handover.condition) && !history.Save(path))
            outcome.historyFailure = QStringLiteral("The subset history %1 cannot be written.").arg(path);
    }
    if (!storage::CommandFile(dataFolder).WriteGuiCommand(storage::GuiCommand::RefreshAll))
        outcome.signalFailure = QStringLiteral("The main program could not be told of the new mailing.");
    return outcome;
}

} // namespace calvetta::editor
