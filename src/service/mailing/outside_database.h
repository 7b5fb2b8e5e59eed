// A linked list's outside database for one mailing run: opened when the run first needs it and kept to
// the end of the run, so that the preparation and the send loop share one connection, and the table of
// an Access file is copied once a run.
#pragma once

#include "platform/database/connection.h"
#include "service/mailing/mailing_host.h"

#include <memory>

namespace calvetta::storage {
struct CListRecord;
}

namespace calvetta::service {

class OutsideDatabase
{
public:
    OutsideDatabase(const storage::CListRecord& list, MailingReporter& reporter);
    ~OutsideDatabase();

    // The connection, opened at the first call with a second attempt after a failure; nullptr when both
    // failed, logged with the second one's reason and Failure().
    db::Connection* Get();

    // "Error: Could not open ODBC DB=<the connect string, its password masked>".
    QString Failure() const;

private:
    const storage::CListRecord& m_list;
    MailingReporter& m_reporter;
    std::unique_ptr<db::Connection> m_connection;
};

} // namespace calvetta::service
