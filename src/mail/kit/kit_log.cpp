#include "mail/kit/kit_log.h"

namespace calvetta::mail {

void KitLog::AddReply(const char* replyMarker, const QString& reply)
{
    m_lines << QLatin1String(replyMarker) + reply;
    // The error texts cut a reply off at " --" once the lines are joined.
    m_lines << QStringLiteral("--");
}

} // namespace calvetta::mail
