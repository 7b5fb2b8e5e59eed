// The due check: which mailing the service sends next. The tasks waiting (0), left being sent by an
// interrupted run (1) or paused by the list's sending limit (3) are taken in the order of their due times,
// and only the first is looked at: a task not yet due holds back the ones after it.
#pragma once

#include "service/host/service_log.h"

#include <QString>

namespace calvetta::service {

class DueTasks
{
public:
    DueTasks(QString databaseLink, ServiceLog& log);

    // The TASKID of the first task when it is due, its due time set to now as the mark of its pick-up;
    // empty when none is due or the database cannot be read. The database is opened for this call only,
    // so that the service holds no connection between runs.
    QString TakeDueTask();

private:
    QString m_databaseLink;
    ServiceLog& m_log;
};

} // namespace calvetta::service
