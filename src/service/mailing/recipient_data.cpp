#include "service/mailing/recipient_data.h"

#include "platform/database/connect_string.h"
#include "service/mailing/job_message.h"
#include "service/mailing/recipient_source.h"
#include "storage/list_record.h"

namespace calvetta::service {

namespace {

constexpr int kOpenAttempts = 2;

} // namespace

MemberTableData::MemberTableData(const storage::CListRecord& list, db::Connection& database)
    : m_list(list), m_first(database), m_second(database)
{}

std::optional<QStringList> MemberTableData::Fields(const QString& address)
{
    storage::Database& members = *m_nextLookup;
    m_nextLookup = m_nextLookup == &m_first ? &m_second : &m_first;
    if (!members.FindMember(m_list.memberTable, address))
        return std::nullopt;
    QStringList fields;
    members.GetCustomFields(fields, m_list.ext.fieldCount);
    return fields;
}

void MemberTableData::CountDelivery(const QString& address)
{
    for (storage::Database* members : {&m_first, &m_second})
        if (!members->IsEOF() && members->TAVO_EMAIL.compare(address, Qt::CaseInsensitive) == 0) {
            members->IncrementReceived();
            members->Close();
            return;
        }
}

LinkedData::LinkedData(const storage::CListRecord& list, MailingReporter& reporter)
    : m_list(list), m_reporter(reporter)
{}

LinkedData::~LinkedData() = default;

bool LinkedData::Begin()
{
    for (int attempt = 1; attempt <= kOpenAttempts; ++attempt) {
        try {
            m_outside = db::Connection::Open(m_list.ext.connectString);
            return true;
        } catch (const db::DatabaseError& error) {
            if (attempt == kOpenAttempts)
                m_reporter.Log(error.message());
        }
    }
    const QString failure =
        QStringLiteral("Error: Could not open ODBC DB=%1").arg(db::MaskPassword(m_list.ext.connectString));
    m_reporter.Log(failure);
    m_reporter.WriteLastError(failure);
    return false;
}

std::optional<QStringList> LinkedData::Fields(const QString& address)
{
    return FetchLinkedValues(*m_outside, m_list, address);
}

std::unique_ptr<RecipientData> MakeRecipientData(const storage::CListRecord& list, db::Connection& database,
                                                 MailingReporter& reporter)
{
    if (IsLinkedList(list))
        return std::make_unique<LinkedData>(list, reporter);
    return std::make_unique<MemberTableData>(list, database);
}

} // namespace calvetta::service
