// The last rule of a POP3 list for a message that nothing else took: returned-mail detection first, then
// by the list's REMOVEMSG the message is forwarded to the list's administrator and deleted (0), left in
// the mailbox (2) or deleted (any other value). Returned mail is always deleted.
//
// A forward is kept as spool/<id>.eml with its line in the forward spool before the message is queued
// for deletion; a message whose copy or line cannot be written stays in the mailbox for the next pass,
// so that nothing meant for the administrator is lost. A crash in between forwards it twice at worst.
#include "mail/kit/kit_email.h"
#include "platform/identifier.h"
#include "platform/paths.h"
#include "service/host/service_log.h"
#include "service/mailbox/address_tags.h"
#include "service/mailbox/pass_context.h"
#include "service/mailbox/returned_mail.h"
#include "service/mailbox/spool_files.h"
#include "storage/list_record.h"

#include <QFile>

namespace calvetta::service {
namespace {

constexpr qsizetype kExaminedChars = 16384;

bool IsReturnedMail(ListWork& work, const mail::KitEmail& email, const QString& subject, const QString& from)
{
    if (!work.pass.settings.returned.DetectionOn())
        return false;
    return ApplyBouncePolicy(work, email) ||
           FilterReturnedMail(work, email.Body().left(kExaminedChars) + QStringLiteral("\n\n"), subject,
                              from);
}

// True when the message is kept for forwarding: its copy saved and its line in the forward spool.
bool KeepForForward(ListWork& work, const mail::KitEmail& email)
{
    const QString fileName = NewIdentifier() + QStringLiteral(".eml");
    const QString spoolFolder = work.pass.dataFolder + QStringLiteral("spool/");
    MakePrivateFolder(spoolFolder);
    const QString copy = spoolFolder + fileName;
    if (!email.SaveEml(copy))
        return false;
    if (AppendToSpool(work.pass.dataFolder, work.list.main.identifier, SpoolKind::Forward, fileName))
        return true;
    QFile::remove(copy);
    return false;
}

} // namespace

bool DisposeMessage(ListWork& work, int position, const QString& subject, const QString& from)
{
    const storage::CListRecord& list = work.list;
    const QString& listName = list.main.name;
    const QString number = QString::number(position + 1);
    const bool detect = work.pass.settings.returned.DetectionOn();
    const bool forwardOthers =
        list.pop.otherMail == static_cast<std::int32_t>(storage::OtherMail::ForwardThenDelete);
    bool returned = false;
    bool forwarded = false;

    // With detection off nothing here needs the message itself, unless it is to be forwarded.
    if (detect || forwardOthers) {
        const std::unique_ptr<mail::KitEmail> email = work.mailbox->FetchWhole(position);
        if (!email) {
            work.LogAndReport(QStringLiteral("\"%1\" Error: Could not retrieve message %2")
                                  .arg(listName, QString::number(position)));
            return false;
        }
        returned = IsReturnedMail(work, *email, subject, from);
        if (!returned && forwardOthers) {
            if (list.main.address == list.main.adminAddress) {
                work.LogAndReport(
                    QStringLiteral("\"%1\" Warning: Forward disabled to avoid Mail-Loop! Please "
                                   "change the Forward-Address.")
                        .arg(listName));
                return true;
            }
            if (!KeepForForward(work, *email)) {
                work.LogAndReport(
                    QStringLiteral(
                        "\"%1\" %2 Error: Could not keep the message for forwarding; it stays in the "
                        "mailbox")
                        .arg(listName, number));
                return true;
            }
            forwarded = true;
            work.Log(QStringLiteral("\"%1\" %2 [Forward] %3 From: %4").arg(listName, number, subject, from));
            work.SyncLog(SyncActionText(SyncAction::Forward), from, subject);
        }
    }

    if (list.pop.otherMail == static_cast<std::int32_t>(storage::OtherMail::Leave) && !returned) {
        work.Log(QStringLiteral("\"%1\" %2 [LMOS] %3 From: %4").arg(listName, number, subject, from));
        return true;
    }
    work.mailbox->Finish(position);
    if (!returned && !forwarded) {
        const QString sender = ExtractAddress(from);
        work.Log(QStringLiteral("\"%1\" %2 [Delete] %3 From: %4").arg(listName, number, subject, sender));
        work.SyncLog(SyncActionText(SyncAction::Delete), sender, subject);
    }
    return true;
}

} // namespace calvetta::service
