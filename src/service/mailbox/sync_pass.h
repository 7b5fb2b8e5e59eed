// One synchronisation pass over every list: the settings read afresh, the database opened, the lists and
// the blacklist loaded and the settings banner logged; then per list its mail session, its clients, its
// mailbox, its spool files and its statistics of the day; at the end the lists' member counts written
// back.
#pragma once

#include "service/mailbox/pass_context.h"

#include <QString>

namespace calvetta::service {

struct PassEnvironment
{
    QString localSettingsPath; // local9.brenik: DBLINK
    QString dataFolder;        // DATADIR, ending with a slash
    PassReporter& reporter;
    StopSignal& stop;
    ReturnedMailClassifier& classifier; // one for the pass: it keeps only the last message's results
    KeptRequests& kept;                 // the service's, from pass to pass
};

// True when the pass went through to its end; false when the database could not be opened or a stop
// request ended it early. The tick ignores the result.
bool Synchronize(const PassEnvironment& environment);

} // namespace calvetta::service
