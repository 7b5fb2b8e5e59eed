#include "service/host/service_settings.h"

#include "platform/paths.h"
#include "platform/profile.h"
#include "storage/program_settings.h"
#include "storage/stored_connect_string.h"

namespace calvetta::service {

namespace {

// The programs have always read these two into 1024-character buffers.
constexpr int kPathChars = 1023;

} // namespace

ServiceSettings ServiceSettings::Load(const QString& localSettingsPath)
{
    ServiceSettings settings;
    settings.localSettingsPath = localSettingsPath;
    const Profile local(localSettingsPath);
    const QString tavo = QStringLiteral("TAVO");
    settings.dataFolder =
        WithTrailingSlash(local.ReadString(tavo, QStringLiteral("DATADIR"), {}, kPathChars));
    settings.databaseLink = ReadDatabaseLink(localSettingsPath);
    if (!settings.dataFolder.isEmpty())
        settings.interval =
            Profile(settings.dataFolder + QLatin1String(storage::kSharedSettingsFile))
                .ReadInt(QStringLiteral("TIMER"), QStringLiteral("INTERVAL"), kDefaultInterval);
    return settings;
}

QString ServiceSettings::ReadDatabaseLink(const QString& localSettingsPath)
{
    return storage::ReadDatabaseLink(localSettingsPath, kPathChars);
}

} // namespace calvetta::service
