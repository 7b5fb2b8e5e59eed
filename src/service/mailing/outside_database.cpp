#include "service/mailing/outside_database.h"

#include "platform/database/connect_string.h"
#include "storage/list_record.h"

namespace calvetta::service {

namespace {

constexpr int kOpenAttempts = 2;

} // namespace

OutsideDatabase::OutsideDatabase(const storage::CListRecord& list, MailingReporter& reporter)
    : m_list(list), m_reporter(reporter)
{}

OutsideDatabase::~OutsideDatabase() = default;

db::Connection* OutsideDatabase::Get()
{
    for (int attempt = 1; !m_connection && attempt <= kOpenAttempts; ++attempt) {
        try {
            m_connection = db::Connection::OpenLinked(m_list.ext.connectString, m_list.ext.table);
        } catch (const db::DatabaseError& error) {
            if (attempt == kOpenAttempts) {
                m_reporter.Log(error.message());
                m_reporter.Log(Failure());
            }
        }
    }
    return m_connection.get();
}

QString OutsideDatabase::Failure() const
{
    return QStringLiteral("Error: Could not open ODBC DB=%1").arg(db::MaskPassword(m_list.ext.connectString));
}

} // namespace calvetta::service
