// A message file for one recipient, as a complete MIME file: the responses, client messages and reports
// of the service, the editor's test messages and the file that hands a mailing over to the service.
#pragma once

#include <QString>

namespace calvetta::storage {
struct CListRecord;
class CTmsgMessage;
} // namespace calvetta::storage

namespace calvetta::mail {

// The result of composing: empty error text when the whole file was written. A missing or unreadable
// attachment or image fails the message and is named, so that nobody receives an empty part in its place.
struct ComposeOutcome
{
    QString error;

    explicit operator bool() const { return error.isEmpty(); }
};

// The message's structure follows what it holds:
//   text only                     text/plain, quoted-printable
//   text, attachments             multipart/mixed (plain part, attachments)
//   HTML                          multipart/alternative (plain part, HTML part)
//   HTML, attachments             multipart/mixed (alternative, attachments)
//   HTML, images                  multipart/related (alternative, images)
//   HTML, images, attachments     multipart/mixed (related (alternative, images), attachments)
// The sender is the list's friendly name and address, the recipient's display name is the To form
// without "<[EMAIL]>", and "<UNSUBEMAIL>" adds the List-Unsubscribe field. An HTML message without a
// text part gets one made from its HTML, which is also stored back into the message.
ComposeOutcome ComposeMimeFile(storage::CTmsgMessage& message, const storage::CListRecord& list,
                               const QString& recipient, const QString& path);

} // namespace calvetta::mail
