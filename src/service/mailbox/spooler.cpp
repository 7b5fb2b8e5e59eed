// The sending phase of a list: its spool files worked off in a fixed order, each entry answered through
// a response template or, for the forward spool, forwarded.
//
// An entry stays in its file until it is answered, settled without a message (its response switched
// off, an empty line) or refused by the server for good. The file is read without being deleted, and
// after every message that went out the entries still open are written back in its place, atomically,
// so a crash repeats at most the one message that was on its way and loses none. A response or forward
// that failed for a while (a 4xx reply, a pickup folder that cannot be written, a missing template)
// stays for the next pass; once the server cannot be reached at all, the rest of the list's spools wait
// untouched rather than each entry waiting out the connect time-out.
//
// Before the first message the file is written back once unchanged: a spool that cannot be rewritten
// would otherwise answer its first entry again in every pass. Such a spool is passed over, with one
// "bypass" line for the whole run, as is one whose file fails to be rewritten later on.
#include "service/mailbox/spooler.h"

#include "mail/compose/mail_session.h"
#include "service/mailbox/pass_context.h"
#include "service/mailbox/responses.h"
#include "service/mailbox/spool_files.h"
#include "service/mailbox/spool_internal.h"
#include "storage/list_record.h"
#include "storage/string_array_file.h"

#include <functional>

#include <QFile>

namespace calvetta::service {
namespace {

enum class Entry
{
    Sent,          // a message went out for it
    NothingToSend, // its response is switched off, or the line is empty
    Refused,       // the server refused it for good: it goes without a message
    Kept,          // not answered this time: it stays
    ServerDown,    // not answered, and neither will the rest be in this pass
};

struct ResponseTemplate
{
    const char* name;
    ResponseKind kind;
    const char* label; // of the log lines
    std::int32_t storage::CListRecord::*listSwitch;
    std::int32_t ownFile; // the switch value that takes response/<LISTID>.<name>
    bool canBeOff;        // a switch of 0 sends nothing
};

const ResponseTemplate kTemplates[] = {
    {"subscribe.msg9", ResponseKind::Welcome, "Subscribe Message", &storage::CListRecord::welcome, 2, true},
    {"remove.msg9", ResponseKind::Goodbye, "Remove Message", &storage::CListRecord::goodbye, 2, true},
    {"error.msg9", ResponseKind::Error, "Error Message", &storage::CListRecord::error, 2, true},
    {"subscribedopt.msg9", ResponseKind::ConfirmationRequest, "Subscribe Conf-Message",
     &storage::CListRecord::ownConfirmation, 1, false},
};

const ResponseTemplate* FindTemplate(const QString& name)
{
    for (const ResponseTemplate& entry : kTemplates)
        if (name == QLatin1String(entry.name))
            return &entry;
    return nullptr;
}

Entry AnswerAddress(ListWork& work, const ResponseTemplate& response, const QString& address)
{
    const storage::CListRecord& list = work.list;
    const std::int32_t choice = list.*response.listSwitch;
    if (address.isEmpty() || (response.canBeOff && choice == 0))
        return Entry::NothingToSend;
    const QString name = QLatin1String(response.name);
    const QString path = choice == response.ownFile
                             ? work.pass.dataFolder + QStringLiteral("response/") + list.main.identifier +
                                   QLatin1Char('.') + name
                             : work.pass.dataFolder + QStringLiteral("default/") + name;
    const QString label = QLatin1String(response.label);
    const Delivery delivery = DeliverResponse(work, path, address, response.kind);
    if (delivery.error.isEmpty()) {
        work.Log(QStringLiteral("\"%1\" Out: Send %2 to %3").arg(list.main.name, label, address));
        return Entry::Sent;
    }
    work.Log(QStringLiteral("\"%1\" Error: Could not send %2 to %3").arg(list.main.name, label, address));
    work.Log(delivery.error);
    if (delivery.refused)
        return Entry::Refused;
    return delivery.serverDown ? Entry::ServerDown : Entry::Kept;
}

Entry ForwardEntry(ListWork& work, const QString& fileName)
{
    const Delivery delivery = Forward(work, fileName);
    if (delivery.error.isEmpty()) {
        QFile::remove(work.pass.dataFolder + QStringLiteral("spool/") + fileName);
        return Entry::Sent;
    }
    work.Log(QStringLiteral("\"%1\" Error: Could not forward message to %2; %3")
                 .arg(work.list.main.name, work.list.main.adminAddress, delivery.error));
    // A forward refused for good leaves the spool; its saved message stays in the spool folder.
    if (delivery.refused)
        return Entry::Refused;
    return delivery.serverDown ? Entry::ServerDown : Entry::Kept;
}

class SpoolRun
{
public:
    explicit SpoolRun(ListWork& work) : m_work(work) {}

    // Works off one spool with `answer`; a spool that does not exist has nothing to do.
    void WorkOff(SpoolKind kind, const std::function<Entry(const QString&)>& answer)
    {
        if (m_serverDown)
            return;
        const QString path = SpoolPath(m_work.pass.dataFolder, m_work.list.main.identifier, kind);
        storage::CStringArrayFile spool;
        if (!spool.Load(path, storage::CStringArrayFile::AfterLoad::Keep))
            return;
        QStringList open = spool.entries();
        if (!WriteBack(path, open))
            return;
        bool changed = false;
        for (qsizetype i = 0; i < open.size();) {
            const Entry entry = answer(open[i]);
            if (entry == Entry::ServerDown) {
                m_serverDown = true;
                break;
            }
            if (entry == Entry::Kept) {
                ++i;
                continue;
            }
            open.removeAt(i);
            changed = true;
            if (entry == Entry::Sent && !WriteBack(path, open))
                return;
        }
        if (changed)
            WriteBack(path, open);
    }

    // The forward spool of a list that no longer forwards: its entries go, its saved messages stay.
    void Drop(SpoolKind kind)
    {
        QFile::remove(SpoolPath(m_work.pass.dataFolder, m_work.list.main.identifier, kind));
    }

    bool Stopped() { return m_work.pass.stop.StopRequested(); }

    void Finish()
    {
        if (m_bypassed)
            m_work.Log(QStringLiteral("Error: Cannot clear spool-files --> bypass spooler!"));
    }

private:
    // The open entries in place of the file; none left removes it.
    bool WriteBack(const QString& path, const QStringList& open)
    {
        storage::CStringArrayFile remaining;
        remaining.SetEntries(open);
        const bool written =
            open.isEmpty() ? QFile::remove(path) || !QFile::exists(path) : remaining.Save(path);
        m_bypassed = m_bypassed || !written;
        return written;
    }

    ListWork& m_work;
    bool m_serverDown = false;
    bool m_bypassed = false;
};

} // namespace

bool RunSpooler(ListWork& work)
{
    const storage::CListRecord& list = work.list;
    SpoolRun run(work);
    const auto responses = [&work](const char* templateName) {
        return [&work, templateName](const QString& address) {
            return AnswerAddress(work, *FindTemplate(QLatin1String(templateName)), address);
        };
    };

    if (run.Stopped())
        return false;
    if (list.doubleOptIn == 1)
        run.WorkOff(SpoolKind::ConfirmationRequest, responses("subscribedopt.msg9"));
    if (run.Stopped())
        return false;
    run.WorkOff(SpoolKind::Welcome, responses("subscribe.msg9"));
    if (run.Stopped())
        return false;
    run.WorkOff(SpoolKind::Goodbye, responses("remove.msg9"));
    if (run.Stopped())
        return false;
    if (list.ext.kind == 0)
        run.WorkOff(SpoolKind::Error, responses("error.msg9"));
    if (run.Stopped())
        return false;
    if (list.pop.otherMail == static_cast<std::int32_t>(storage::OtherMail::ForwardThenDelete))
        run.WorkOff(SpoolKind::Forward,
                    [&work](const QString& fileName) { return ForwardEntry(work, fileName); });
    else
        run.Drop(SpoolKind::Forward);
    run.Finish();
    return true;
}

} // namespace calvetta::service
