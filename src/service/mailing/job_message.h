// The message of a mailing for each of its recipients. The mailing's file send/<TASKID>.eml is read
// and prepared once: its MIME fields and body are kept, the text parts that hold placeholders are
// brought to UTF-8 quoted-printable, and the placeholders are located. Each recipient then costs only
// what depends on the recipient: a header block of its own and the few places around the placeholders.
// A large attachment is neither searched nor parsed again for each member, and the bytes are the same
// as if the whole message had been filled in anew.
#pragma once

#include "service/mailing/placeholder_windows.h"

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace calvetta::db {
class Connection;
}
namespace calvetta::storage {
struct CListRecord;
}
namespace calvetta::mail {
class CMailSession;
class CSMTPMessage;
} // namespace calvetta::mail

namespace calvetta::service {

// The mailing's message as the run keeps it in its task record.
struct MailingMessage
{
    // The file's header held a List-Unsubscribe field: every recipient gets one of its own.
    bool unsubscribe = false;
    // Exactly the MIME-Version and Content-* fields of the file's header, each whole with its folded
    // lines; every line ends in CR LF. Subject, sender and whatever else the header held stay behind.
    QByteArray mimeHeader;
    // Everything after the empty line that ends the header, byte for byte, every line ending in CR LF.
    QByteArray body;
};

// Reads send/<TASKID>.eml. Line ends become CR LF; no other byte is dropped or changed. A file without
// an empty line is header throughout. nullopt when the file cannot be read.
std::optional<MailingMessage> ReadMailingFile(const QString& path);
MailingMessage ParseMailingFile(const QByteArray& bytes);

// The task's own texts that every message carries (the task row's SUBJECT and RECIPIENT).
struct JobTask
{
    QString subject;
    QString toForm; // the display-name pattern before "<[EMAIL]>", such as "\"[First] [Last]\" <[EMAIL]>"
};

// What the messages take from the service. The Date field comes from the program's clock.
struct JobEnvironment
{
    QString messageIdSetting = QStringLiteral("none"); // MESSAGEID of config9.brenik
    std::function<QString()> makeUniqueId;             // ##RID##; empty: MakeUniqueId
};

struct JobRecipient
{
    QString address;
    // The custom-field values in the order of the list's field names: the member's TAVO_F0 onward, or
    // a linked list's values from FetchLinkedValues. Too few (or, linked, not as many as there are
    // names) and the custom-field placeholders stay as written.
    QStringList values;
};

enum class PersonalizeMode
{
    Header, // values go in as they are; the caller encodes the finished header text
    Body,   // values go in as UTF-8 quoted-printable, addresses included
};

// How a message leaves: the run's mailer setting for the stamp, and the data folder of the pickup
// scratch file send/temp_svcpickup.eml.
struct JobDelivery
{
    QString mailerSetting; // XMAILER of config9.brenik
    QString dataFolder;    // DATADIR, with or without its trailing slash
};

// One recipient's message made and stamped, ready to leave: for a server also in its wire form, so
// that the next recipient's message can be made while the server takes in the last one.
struct JobParcel
{
    QString address; // as the recipient gave it
    QString error;   // not empty: the message cannot be made, and fails with this reason
    QByteArray message;
    QByteArray wireForm; // empty in pickup mode, or when mail cannot carry the message
};

struct JobSendResult
{
    bool sent = false;
    // When not empty, the line for the service log and the last event ("Error: Could not send message
    // to: ..."). A pickup file that cannot be written fails without one.
    QString error;
};

class JobMessage
{
public:
    // `list` is the task's list as the run holds it (a linked list without the address column among
    // its field names) and must outlive the object, as in the run.
    JobMessage(MailingMessage message, JobTask task, const storage::CListRecord& list,
               JobEnvironment environment);
    ~JobMessage();
    JobMessage(JobMessage&&) noexcept;
    JobMessage& operator=(JobMessage&&) noexcept;

    // The recipient's whole message: From, To, Subject, Date, List-Unsubscribe (when the mailing had
    // one), X-Mailer, Message-ID (unless the setting is "none"), the mailing's MIME fields, an empty
    // line and the personalised body. Lines end in CR LF.
    QByteArray Build(const JobRecipient& recipient) const;

    // Builds the message, stamps its Message-ID and mailer name through the session and sends it over
    // the session's SMTP connection (opening one when none is open, leaving it open), or, for a list in
    // pickup mode, writes it into the pickup folder.
    JobSendResult Send(const JobRecipient& recipient, mail::CMailSession& session,
                       const JobDelivery& delivery) const;
    // Send in two steps: Make builds and stamps the message; Deliver sends it, running `meanwhile`
    // once while the server takes it in (never in pickup mode).
    JobParcel Make(const JobRecipient& recipient, mail::CMailSession& session,
                   const JobDelivery& delivery) const;
    JobSendResult Deliver(const JobParcel& parcel, mail::CMailSession& session, const JobDelivery& delivery,
                          const std::function<void()>& meanwhile = {}) const;

    // One text filled in for a recipient with every placeholder, in the fixed order, each replaced in
    // all its occurrences. Each call makes its own ##RID##.
    QString Personalize(const QString& text, const JobRecipient& recipient, PersonalizeMode mode) const;
    // The body filled in the straightforward way: every placeholder sought through the whole body.
    // Build gives the same bytes by working only around the placeholders found on loading.
    QByteArray PersonalizeWholeBody(const JobRecipient& recipient) const;

    // The mailing's body after preparation (text parts holding placeholders in UTF-8 quoted-printable).
    const QByteArray& PreparedBody() const;
    // The bytes that one recipient's body personalisation looks at: a few hundred around each
    // placeholder, whatever the size of the attachments.
    qsizetype SearchedBytesPerRecipient() const;

private:
    struct Prepared;
    // The recipient's header block through the empty line that ends it.
    QByteArray HeaderBlock(const JobRecipient& recipient) const;
    std::unique_ptr<Prepared> m_prepared;
};

// The pieces of a job message that other messages built the same way share (a client's test message).
//
// One placeholder and its value, as a kind of message fills them in: each in turn, every occurrence,
// in the text that the ones before left.
struct TextPlaceholder
{
    QString token;
    QString value;
};
using TextPlaceholders = QList<TextPlaceholder>;

// The placeholders of the list's own values, in their order: ##SUPPORTEMAIL##, ##LISTEMAIL##,
// ##LISTNAME##, ##LIST##, ##ADDTAG##, ##SUBSCRIBETAG##, ##REMOVETAG## and ##RID## (the identifier given).
TextPlaceholders ListPlaceholders(const storage::CListRecord& list, const QString& uniqueId);

// The placeholders for a body: token and value both in their BodyModeText form.
BodyReplacements BodyModeReplacements(const TextPlaceholders& placeholders);
// A text filled in: in header mode with the values as they are, in body mode with the body forms (the
// text taken as UTF-8).
QString FillIn(const QString& text, const TextPlaceholders& placeholders, PersonalizeMode mode);

// A text in the form that values take in a body: the quoted-printable of its UTF-8 bytes, without soft
// line breaks (mail_text.h), so "=" becomes "=3D" and "Café" "Caf=C3=A9".
QByteArray BodyModeText(const QString& text);
// The value of the From field: the list's friendly name, encoded by the encoder (a utf-8 one for a job
// message) and in quotes (empty quotes too), then the list's address in angle brackets.
QString ListFromValue(const storage::CListRecord& list, const mail::CSMTPMessage& encoder);

// Stamps the header block (which ends with its empty line) through the session, its Message-ID and
// X-Mailer lines replaced where they stand, and hands the stamped header to `withBody` for the body to be
// put behind it (MakeJobParcel); then sends the result to the address over the session's SMTP connection
// (opening one when none is open, leaving it open), or, for a list in pickup mode, writes it into the pickup
// folder.
JobParcel MakeJobParcel(const QByteArray& headerBlock,
                        const std::function<QByteArray(QByteArray stampedHeader)>& withBody,
                        const QString& address, const storage::CListRecord& list, mail::CMailSession& session,
                        const JobDelivery& delivery);
// `meanwhile` runs once the message has left and before the server's answer is read.
JobSendResult DeliverJobParcel(const JobParcel& parcel, const storage::CListRecord& list,
                               mail::CMailSession& session, const JobDelivery& delivery,
                               const std::function<void()>& meanwhile);
JobSendResult DeliverJobMessage(const QByteArray& headerBlock,
                                const std::function<QByteArray(QByteArray stampedHeader)>& withBody,
                                const QString& address, const storage::CListRecord& list,
                                mail::CMailSession& session, const JobDelivery& delivery);

// A linked list's recipient values: the row of the list's outside table whose address column equals
// the address, its custom fields in the order of the list's names, each read as text and trimmed (a
// number such as 42.0 loses its ".0" when it is filled in). The address is bound, so one with an apostrophe
// is found like any other. Empty when the list has no custom fields or the table cannot be read; all empty
// texts when no row matches.
QStringList FetchLinkedValues(db::Connection& outside, const storage::CListRecord& list,
                              const QString& address);

} // namespace calvetta::service
