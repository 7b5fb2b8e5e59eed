// A client's test message: the message rebuilt as a mailing of the list would leave, its placeholders
// filled with visible markers instead of member data, and sent back to the client alone.
#pragma once

#include <QString>

namespace calvetta::storage {
struct CListRecord;
}

namespace calvetta::service {

struct ListWork;

// True when the answer went out; the mailbox rules ignore the result.
bool HandleTestMessage(ListWork& work, const QString& clientAddress, const QString& subject, int position);

// The text with the test placeholders replaced, in header or body mode.
QString PersonalizeTestMessage(const storage::CListRecord& list, const QString& text, bool bodyMode);

} // namespace calvetta::service
