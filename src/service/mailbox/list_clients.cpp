// The client table of a list and the two messages that clients get from the service: the instruction
// message for a new account, and the confirmation that a list message was received.
#include "service/mailbox/list_clients.h"

#include "mail/compose/mail_session.h"
#include "platform/clock.h"
#include "service/host/placeholder_values.h"
#include "service/mailbox/pass_context.h"
#include "service/mailbox/submission_notes.h"
#include "service/mailing/message_file_delivery.h"
#include "storage/list_record.h"
#include "storage/message_file.h"
#include "storage/recordsets.h"

#include <QDir>

namespace calvetta::service {

namespace {

constexpr char kInstructionTemplate[] = "default/initclient.msg9";
constexpr char kConfirmationTemplate[] = "default/confirmation.msg9";
constexpr char kComposedInstruction[] = "temp/userinitmessage.eml";
constexpr char kComposedConfirmation[] = "temp/userconfmessage.eml";
// The custom fields that the member table has columns for.
constexpr int kMaxCustomFields = 15;

using storage::ClientStatus;

bool Is(std::int32_t status, ClientStatus wanted)
{
    return status == static_cast<std::int32_t>(wanted);
}

struct Placeholder
{
    const char* token;
    QString value;
};
using Placeholders = std::vector<Placeholder>;

// Each in turn, every occurrence: a value may hold a later placeholder, which is then filled in too.
void FillIn(QString& text, const Placeholders& placeholders)
{
    for (const Placeholder& placeholder : placeholders)
        text.replace(QLatin1String(placeholder.token), placeholder.value);
}

QString Decoded(const QString& stored, const QString& listId)
{
    return storage::Scramble(stored, storage::ScrambleDirection::Decode, listId);
}

storage::UserRow DecodedClient(const storage::UserRow& row)
{
    storage::UserRow client = row;
    for (QString* column :
         {&client.EMAIL, &client.SUBJECT_SEND, &client.SUBJECT_TESTP, &client.SUBJECT_TESTD})
        *column = Decoded(*column, row.LISTID);
    return client;
}

ListClient TableEntry(const storage::UserRow& client)
{
    return {client.USERID, client.EMAIL.toLower().trimmed(), client.SUBJECT_SEND.trimmed(),
            client.SUBJECT_TESTP.trimmed(), client.SUBJECT_TESTD.trimmed()};
}

// The personal fields a client may use in its mailings, as the instruction message lists them.
struct FieldLists
{
    QString text = QStringLiteral("[EMAIL]\n");
    QString html = QStringLiteral("[EMAIL]<br>");
};

FieldLists FieldListsOf(const storage::CListRecord& list)
{
    FieldLists lists;
    const qsizetype count =
        std::min<qsizetype>({list.ext.fieldCount, kMaxCustomFields, list.ext.fieldNames.size()});
    for (qsizetype i = 0; i < count; ++i) {
        const QString field = QLatin1Char('[') + list.ext.fieldNames[i] + QLatin1Char(']');
        lists.text += field + QLatin1Char('\n');
        lists.html += field + QLatin1String("<br>\n");
    }
    return lists;
}

QString DataPath(const ListWork& work, const char* relative)
{
    return QDir(work.pass.dataFolder).filePath(QLatin1String(relative));
}

// Every client message has an SMTP connection of its own: it is closed after the message, sent or not.
QString DeliverToClient(ListWork& work, storage::CTmsgMessage& message, const QString& recipient,
                        const char* composedFile)
{
    const QString failure =
        DeliverMessageFile(message, recipient, work.list, work.session,
                           {work.pass.dataFolder, QLatin1String(composedFile),
                            work.pass.settings.mailing.mailer, QStringLiteral("Failed to send message: %1")});
    if (!InPickupMode(work.list))
        work.session.CloseSmtpConnection();
    return failure;
}

void SendDueInstruction(ListWork& work, storage::AUSERDB& row, const storage::UserRow& client)
{
    work.Log(QStringLiteral("\"%1\" Send External Client instruction Message to: %2 (%3)")
                 .arg(work.list.main.name, client.USERNAME, client.EMAIL));
    if (!SendClientInstruction(work, client).isEmpty())
        return; // tried again at the next pass
    try {
        row.Edit();
        row.USTATUS = static_cast<std::int32_t>(ClientStatus::Active);
        row.Update();
    } catch (const db::DatabaseError&) {
        // The status stays 9: the instruction goes out again at the next pass.
    }
}

} // namespace

bool LoadListClients(ListWork& work)
{
    work.clients.clear();
    // Before the mailbox is read: a note of a message that is still there was renewed by the last whole
    // reading.
    SubmissionNotes(work.pass.dataFolder, work.list.main.identifier).ForgetUnseen();
    storage::AUSERDB rows(work.pass.database);
    rows.m_filter = storage::Filter::Equals(QStringLiteral("LISTID"), work.list.main.identifier);
    if (!rows.OpenTable())
        return false;
    try {
        for (; !rows.IsEOF(); rows.MoveNext()) {
            const bool due = Is(rows.USTATUS, ClientStatus::InstructionDue);
            if (!due && !Is(rows.USTATUS, ClientStatus::Active))
                continue;
            const storage::UserRow client = DecodedClient(rows);
            work.clients.push_back(TableEntry(client));
            if (due)
                SendDueInstruction(work, rows, client);
        }
    } catch (const db::DatabaseError&) {
        work.clients.clear();
        return false;
    }
    return true;
}

QString SendClientInstruction(ListWork& work, const storage::UserRow& client)
{
    const QString path = DataPath(work, kInstructionTemplate);
    storage::CTmsgMessage message; // loading strips the trailing white space of both parts
    if (!message.Load(path))
        return QStringLiteral("Could not open file: %1").arg(path);

    const storage::CListRecord& list = work.list;
    const FieldLists fields = FieldListsOf(list);
    const Placeholders placeholders{
        {"##CLIENT##", client.USERNAME},
        {"##LISTNAME##", list.main.name},
        {"##CLIENTEMAIL##", client.EMAIL},
        {"##PWSEND##", client.SUBJECT_SEND},
        {"##PWTEST##", client.SUBJECT_TESTP},
        {"##PWTESTDATA##", client.SUBJECT_TESTD},
        {"##SUPPORTEMAIL##", list.main.adminAddress},
        {"##LIST##", list.main.name},
        {"##LISTEMAIL##", list.main.address},
        {"##FIELDSTEXT##", fields.text},
        {"##FIELDSHTML##", fields.html},
        {"##RID##", MakeUniqueId()},
    };
    for (QString* text : {&message.m_strSubject, &message.m_strHtml, &message.m_strText})
        FillIn(*text, placeholders);

    if (list.smtp.mode == static_cast<std::int32_t>(storage::SmtpMode::PopBeforeSmtp) &&
        !work.session.VerifyPopLogin())
        return QStringLiteral("Pop before SMTP failed.");
    return DeliverToClient(work, message, client.EMAIL, kComposedInstruction);
}

QString SendSubmitConfirmation(ListWork& work, const QString& recipient, const QString& subject,
                               const storage::UserRow& client)
{
    const QString path = DataPath(work, kConfirmationTemplate);
    storage::CTmsgMessage message;
    if (!message.Load(path))
        return QStringLiteral("Could not open file: %1").arg(path);

    const storage::CListRecord& list = work.list;
    // The other placeholders of the instruction message stay as written.
    const Placeholders placeholders{
        {"##LISTNAME##", list.main.name},
        {"##LIST##", list.main.name},
        {"##SUBJECT##", subject},
        {"##CLIENT##", client.USERNAME},
        {"##SUPPORTEMAIL##", list.main.adminAddress},
        {"##RID##", MakeUniqueId()},
    };
    // The text part takes the support address before the client's name.
    Placeholders textPlaceholders = placeholders;
    std::swap(textPlaceholders[3], textPlaceholders[4]);
    FillIn(message.m_strSubject, placeholders);
    FillIn(message.m_strHtml, placeholders);
    FillIn(message.m_strText, textPlaceholders);
    return DeliverToClient(work, message, recipient, kComposedConfirmation);
}

} // namespace calvetta::service
