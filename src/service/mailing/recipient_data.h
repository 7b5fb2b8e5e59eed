// Where the send loop finds each recipient's personal values: the member's row of the list's member
// table, or the recipient's row of a linked list's outside table.
#pragma once

#include "platform/database/connection.h"
#include "service/mailing/mailing_host.h"
#include "service/mailing/outside_database.h"
#include "service/mailing/send_loop.h"

#include <memory>

namespace calvetta::storage {
struct CListRecord;
}

namespace calvetta::service {

// The member's custom fields (TAVO_F0 onward, as many as the list has); a member that is no longer in
// the table is not found. Each delivery adds one to the member's TAVO_RCVD. The lookup is by address
// only: a member whose status changed since the preparation still receives the mailing. A database that
// cannot answer (gone, busy, full) is no missing member: its error is thrown, and the run ends with the
// mailing left being sent.
class MemberTableData final : public RecipientData
{
public:
    MemberTableData(const storage::CListRecord& list, db::Connection& database);
    std::optional<QStringList> Fields(const QString& address) override;
    void CountDelivery(const QString& address) override;

private:
    db::Connection& m_database;
    QString m_lookup, m_count; // the two statements, the same text for every recipient
};

// The recipient's fields from the linked list's outside table, opened for the loop unless the
// preparation opened it already. A recipient whose row cannot be read still gets the mailing, with its
// field placeholders as written.
class LinkedData final : public RecipientData
{
public:
    LinkedData(const storage::CListRecord& list, OutsideDatabase& outside, MailingReporter& reporter);
    bool Begin() override;
    std::optional<QStringList> Fields(const QString& address) override;

private:
    const storage::CListRecord& m_list;
    OutsideDatabase& m_outsideDatabase;
    MailingReporter& m_reporter;
    db::Connection* m_outside = nullptr;
};

std::unique_ptr<RecipientData> MakeRecipientData(const storage::CListRecord& list, db::Connection& database,
                                                 OutsideDatabase& outside, MailingReporter& reporter);

} // namespace calvetta::service
