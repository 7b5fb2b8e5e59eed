#include "service/mailbox/pass_context.h"

#include "storage/list_record.h"

namespace calvetta::service {

void ListWork::SyncLog(const QString& action, const QString& address, const QString& detail)
{
    pass.reporter.SyncLog(list.main.identifier, action, address, detail);
}

} // namespace calvetta::service
