// Subscribe and remove requests. Both readers take the message whole from the mailbox, read the lines of
// its body as ConvertHtmlToText gives them, and settle on an address through ExtractAddress; the
// subscription then stores the member with the custom fields that the form filled in.
#include "service/mailbox/requests.h"

#include "mail/kit/kit_email.h"
#include "platform/clock.h"
#include "service/host/service_log.h"
#include "service/mailbox/address_tags.h"
#include "service/mailbox/pass_context.h"
#include "service/mailbox/spool_files.h"
#include "storage/list_record.h"
#include "storage/member_table.h"

namespace calvetta::service {
namespace {

// Only the start of a long body is read; two line feeds close its last line.
constexpr qsizetype kExaminedChars = 16384;
constexpr qsizetype kFieldChars = 250;
constexpr int kMaxCustomFields = 15;

// An address line starts with the key in any case, with or without a blank before its separator; the
// separator left in the value is a blank to ExtractAddress.
constexpr qsizetype kAddressKeyLength = 5; // "EMAIL"
const char* const kAddressKeys[] = {"EMAIL:", "EMAIL=", "EMAIL :", "EMAIL ="};
// A custom field's keys: the name, then one of these. The value follows the whole key.
const char* const kFieldSeparators[] = {":", "=", " :", " ="};

// The whole message, to be read. IMAP claims it (copies it into the processing folder) before reading
// it, so that a request is not served again at every pass; when that fails the request waits in the
// inbox for the next pass. The rules finish it once its work is stored.
std::unique_ptr<mail::KitEmail> FetchRequest(ListWork& work, int position)
{
    Mailbox& mailbox = *work.mailbox;
    std::unique_ptr<mail::KitEmail> email = mailbox.FetchWhole(position);
    if (email && !mailbox.Claim(position))
        return nullptr;
    return email;
}

QStringList ExaminedLines(const mail::KitEmail& email)
{
    return (ConvertHtmlToText(email.Body()).left(kExaminedChars) + QStringLiteral("\n\n"))
        .split(QLatin1Char('\n'));
}

// The line as both readers compare it: trimmed, without tabs (a carriage return goes with the trim).
QString FormLine(const QString& line)
{
    return line.trimmed().remove(QLatin1Char('\t'));
}

QString AddressOfLine(const QString& line)
{
    for (const char* key : kAddressKeys)
        if (line.startsWith(QLatin1String(key), Qt::CaseInsensitive))
            return ExtractAddress(line.mid(kAddressKeyLength + 1));
    return {};
}

QString FieldValueOfLine(const QString& line, const QString& name)
{
    for (const char* separator : kFieldSeparators) {
        const QString key = name + QLatin1String(separator);
        if (line.startsWith(key, Qt::CaseInsensitive))
            return line.mid(key.size()).trimmed().left(kFieldChars);
    }
    return {};
}

// The first address line that yields an address wins, and so does each field's first non-empty value;
// one line may give the address and a field at once.
RequestForm ReadForm(const QStringList& lines, const QStringList& fieldNames)
{
    RequestForm form;
    const QStringList names = fieldNames.mid(0, kMaxCustomFields);
    form.fields.resize(names.size());
    for (const QString& raw : lines) {
        const QString line = FormLine(raw);
        if (form.address.isEmpty())
            form.address = AddressOfLine(line);
        for (qsizetype i = 0; i < names.size(); ++i)
            if (form.fields[i].isEmpty())
                form.fields[i] = FieldValueOfLine(line, names[i]);
    }
    return form;
}

enum class Stored
{
    Updated,
    Added,
    Failed,
};

void WriteMember(storage::Database& members, storage::MemberStatus status, const QStringList& fields)
{
    members.TAVO_STATUS = static_cast<std::int32_t>(status);
    members.TAVO_DATE = Clock::NowSeconds();
    for (qsizetype i = 0; i < fields.size(); ++i)
        members.CustomField(static_cast<int>(i)) = fields[i];
}

// An existing row of any status takes the new status and the form's fields, empty ones included; else
// a row is added. A database error is a failure like any other.
Stored StoreMember(ListWork& work, const QString& address, storage::MemberStatus status,
                   const QStringList& fields)
{
    storage::Database members(work.pass.database);
    members.m_filter = storage::Filter::Equals(QStringLiteral("TAVO_EMAIL"), address);
    try {
        if (members.OpenTable(work.list.memberTable) && !members.IsEOF()) {
            members.Edit();
            WriteMember(members, status, fields);
            if (members.Update())
                return Stored::Updated;
        }
    } catch (const db::DatabaseError&) {
    }
    try {
        members.Close();
        if (members.OpenTable(work.list.memberTable)) {
            members.AddNew();
            members.TAVO_EMAIL = address;
            members.TAVO_RCVD = 0;
            WriteMember(members, status, fields);
            if (members.Update())
                return Stored::Added;
        }
    } catch (const db::DatabaseError&) {
    }
    return Stored::Failed;
}

struct SubscriptionLog
{
    Stored stored;
    bool active;
    const char* line; // list name, position from 1, address
    SyncAction action;
};

constexpr SubscriptionLog kSubscriptionLogs[] = {
    {Stored::Updated, true, "\"%1\" %2 [Subscribe] (Update) USER=%3", SyncAction::UpdSubscribe},
    {Stored::Updated, false, "\"%1\" %2 Subscribe (Update) 1st (double opt-in) USER=%3",
     SyncAction::UpdSubPending},
    {Stored::Added, true, "\"%1\" %2 [Subscribe] USER=%3", SyncAction::Subscribe},
    {Stored::Added, false, "\"%1\" %2 Subscribe 1st (double opt-in) USER=%3", SyncAction::SubPending},
};

void LogSubscription(ListWork& work, int position, const QString& address, Stored stored,
                     storage::MemberStatus status)
{
    const bool active = status == storage::MemberStatus::Active;
    for (const SubscriptionLog& entry : kSubscriptionLogs) {
        if (entry.stored != stored || entry.active != active)
            continue;
        work.SyncLog(SyncActionText(entry.action), address, kNoDetail);
        work.Log(
            QString::fromLatin1(entry.line).arg(work.list.main.name, QString::number(position + 1), address));
    }
}

} // namespace

bool ProcessFormSubscription(ListWork& work, int position, QString& address, storage::MemberStatus status)
{
    const std::unique_ptr<mail::KitEmail> email = FetchRequest(work, position);
    if (!email)
        return false;
    if (work.pass.settings.archive == 1)
        ArchiveMessageSource(work, *email, address);
    const RequestForm form = ReadRequestForm(*email, work.list.ext.fieldNames);

    address = ExtractAddress(form.address.isEmpty() ? address : form.address);
    const QString& listName = work.list.main.name;
    if (work.pass.blacklist.MatchesAny(address)) {
        work.Log(QStringLiteral("\"%1\" [Blacklisted] Blocked: %2").arg(listName, address));
        return false;
    }
    if (address.isEmpty())
        return false;

    const Stored stored = StoreMember(work, address, status, form.fields);
    if (stored == Stored::Failed) {
        AppendToSpool(work.pass.dataFolder, work.list.main.identifier, SpoolKind::Error, address);
        work.Log(QStringLiteral("\"%1\" Error: Update database USER=%2").arg(listName, address));
        return false;
    }
    if (stored == Stored::Added)
        ++work.list.recipients;
    LogSubscription(work, position, address, stored, status);
    return true;
}

bool ReadFormAddress(ListWork& work, int position, QString& address)
{
    const std::unique_ptr<mail::KitEmail> email = FetchRequest(work, position);
    if (!email)
        return false;
    const QString found = ReadRequestForm(*email, {}).address;
    address = ExtractAddress(found.isEmpty() ? address : found);
    return !address.isEmpty();
}

RequestForm ReadRequestForm(const mail::KitEmail& email, const QStringList& fieldNames)
{
    return ReadForm(ExaminedLines(email), fieldNames);
}

} // namespace calvetta::service
