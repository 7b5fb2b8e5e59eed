// Where the service works and how often it synchronises: read once at start from the per-machine settings
// file (the data folder and the database) and from the shared settings file in the data folder (the
// interval).
#pragma once

#include <QString>

namespace calvetta::service {

struct ServiceSettings
{
    // The interval when the shared file gives none.
    static constexpr int kDefaultInterval = 5;

    QString localSettingsPath;
    QString dataFolder;              // DATADIR with a trailing slash; empty when none is set
    QString databaseLink;            // DBLINK
    int interval = kDefaultInterval; // minutes between timed passes; under 5 the timer is off

    static ServiceSettings Load(const QString& localSettingsPath);

    // DBLINK as it stands now: the pass and each mailing read it afresh, and so does the due check, so
    // that a database changed in the settings is used from the next tick on.
    static QString ReadDatabaseLink(const QString& localSettingsPath);
};

} // namespace calvetta::service
