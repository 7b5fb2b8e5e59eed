#include "mail/kit/kit_log.h"

namespace calvetta::mail {

void KitLog::AddReply(const char* replyMarker, const QString& reply)
{
    // The error texts cut a reply off at " --"; ending the reply's own line with it keeps the separator
    // of the joined lines out of the quoted reply.
    m_lines << QLatin1String(replyMarker) + reply + QLatin1String(" --");
}

} // namespace calvetta::mail
