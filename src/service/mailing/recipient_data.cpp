#include "service/mailing/recipient_data.h"

#include "service/mailing/job_message.h"
#include "service/mailing/recipient_source.h"
#include "storage/list_record.h"

namespace calvetta::service {

MemberTableData::MemberTableData(const storage::CListRecord& list, db::Connection& database)
    : m_list(list), m_members(database)
{}

std::optional<QStringList> MemberTableData::Fields(const QString& address)
{
    if (!m_members.FindMember(m_list.memberTable, address))
        return std::nullopt;
    QStringList fields;
    m_members.GetCustomFields(fields, m_list.ext.fieldCount);
    return fields;
}

void MemberTableData::CountDelivery()
{
    m_members.IncrementReceived();
    m_members.Close();
}

LinkedData::LinkedData(const storage::CListRecord& list, OutsideDatabase& outside, MailingReporter& reporter)
    : m_list(list), m_outsideDatabase(outside), m_reporter(reporter)
{}

bool LinkedData::Begin()
{
    m_outside = m_outsideDatabase.Get();
    if (!m_outside)
        m_reporter.WriteLastError(m_outsideDatabase.Failure());
    return m_outside != nullptr;
}

std::optional<QStringList> LinkedData::Fields(const QString& address)
{
    return FetchLinkedValues(*m_outside, m_list, address);
}

std::unique_ptr<RecipientData> MakeRecipientData(const storage::CListRecord& list, db::Connection& database,
                                                 OutsideDatabase& outside, MailingReporter& reporter)
{
    if (IsLinkedList(list))
        return std::make_unique<LinkedData>(list, outside, reporter);
    return std::make_unique<MemberTableData>(list, database);
}

} // namespace calvetta::service
