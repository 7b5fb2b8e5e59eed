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

std::variant<QByteArray, Reason> ComposeForList(const storage::CListRecord& list,
                                                storage::CTmsgMessage& message, const QString& scratchFolder)
{
    using Result = std::variant<QByteArray, Reason>;
    if (!QDir().mkpath(scratchFolder))
        return Result(Reason::Of(Text::ReasonFolderUnmade, {scratchFolder}));
    const QString path = QDir(scratchFolder).filePath(QStringLiteral("handover-%1.eml").arg(NewIdentifier()));
    mail::CMailSession session;
    session.Init(&list, kAutomatic, kAutomatic, false);
    const mail::ComposeOutcome composed = session.TMSG2MIME(message, list.main.address, path);
    QFile file(path);
    if (!composed) {
        file.remove();
        return Result(Reason::AsGiven(composed.error));
    }
    if (!file.open(QIODevice::ReadOnly))
        return Result(Reason::Of(Text::ReasonComposedUnreadable, {path}));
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

std::variant<Handover, Reason> PrepareHandover(const storage::CListRecord& list,
                                               storage::CTmsgMessage& message, const ScheduleChoice& choice,
                                               const db::Dialect& dialect, const QString& scratchFolder)
{
    using Result = std::variant<Handover, Reason>;
    if (const auto refused = RefuseSubsetCondition(list, dialect, choice.condition))
        return Result(Reason::Around(Text::ReasonConditionRefused, *refused));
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

// The storage's reasons in the editor's texts.
Reason ReasonOf(const storage::MailingFailure& failure)
{
    using storage::MailingRefusal;
    const struct
    {
        MailingRefusal refusal;
        Text text;
    } kTexts[] = {
        {MailingRefusal::SendFolderUnmade, Text::ReasonSendFolderUnmade},
        {MailingRefusal::AlreadyScheduled, Text::ReasonMailingExists},
        {MailingRefusal::MessageUnwritten, Text::ReasonMessageUnwritten},
        {MailingRefusal::FilterUnwritten, Text::ReasonFilterUnwritten},
        {MailingRefusal::TaskTableUnreadable, Text::ReasonTaskTableUnreadable},
        {MailingRefusal::TaskUnstored, Text::ReasonTaskUnstored},
    };
    QStringList values;
    for (const QString& value : {failure.subject, failure.detail})
        if (!value.isEmpty())
            values << value;
    for (const auto& entry : kTexts)
        if (entry.refusal == failure.refusal)
            return Reason::Of(entry.text, values);
    return Reason::AsGiven(values.join(QLatin1Char(' ')));
}

HandoverOutcome CompleteHandover(db::Connection& database, const QString& dataFolder,
                                 const Handover& handover)
{
    HandoverOutcome outcome;
    if (const auto failure = storage::TryScheduleMailing(database, dataFolder, handover.task,
                                                         handover.message, handover.condition)) {
        outcome.failure = ReasonOf(*failure);
        return outcome;
    }

    if (!handover.condition.isEmpty()) {
        const QString path = SubsetHistory::PathFor(dataFolder, handover.task.LISTID);
        SubsetHistory history;
        // A history that cannot be read is not replaced by this one condition.
        if (!history.Load(path))
            outcome.historyFailure = Reason::Of(Text::ReasonHistoryUnreadable, {path});
        else if (history.Add(handover.condition) && !history.Save(path))
            outcome.historyFailure = Reason::Of(Text::ReasonHistoryUnwritten, {path});
    }
    if (!storage::CommandFile(dataFolder).WriteGuiCommand(storage::GuiCommand::RefreshAll))
        outcome.signalFailure = Reason::Of(Text::ReasonNotSignalled);
    return outcome;
}

} // namespace calvetta::editor
