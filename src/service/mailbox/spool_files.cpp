#include "service/mailbox/spool_files.h"

#include "platform/paths.h"
#include "storage/string_array_file.h"

namespace calvetta::service {
namespace {

const char* KindName(SpoolKind kind)
{
    switch (kind) {
    case SpoolKind::ConfirmationRequest:
        return "dopt.sub";
    case SpoolKind::Welcome:
        return "send.sub";
    case SpoolKind::Goodbye:
        return "send.rem";
    case SpoolKind::Error:
        return "error";
    case SpoolKind::Forward:
        return "forward";
    }
    return "error";
}

} // namespace

QString SpoolPath(const QString& dataFolder, const QString& listId, SpoolKind kind)
{
    return dataFolder + QStringLiteral("spool/") + listId + QLatin1Char('.') + QLatin1String(KindName(kind)) +
           QStringLiteral(".spool");
}

bool AppendToSpool(const QString& dataFolder, const QString& listId, SpoolKind kind, const QString& entry)
{
    // A folder removed by hand is made again rather than keeping every request in the mailbox.
    MakePrivateFolder(dataFolder + QStringLiteral("spool/"));
    return storage::CStringArrayFile::AppendLine(SpoolPath(dataFolder, listId, kind), entry);
}

} // namespace calvetta::service
