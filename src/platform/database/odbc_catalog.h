// What the machine's ODBC driver manager knows: its installed drivers and its data sources, for the
// pickers that let a user choose an outside database.
#pragma once

#include <vector>

#include <QString>
#include <QStringList>

namespace calvetta::db {

// The names of the installed drivers, in the driver manager's order; empty when it answers nothing.
QStringList InstalledOdbcDrivers();

struct OdbcDataSource
{
    QString name;
    QString driver; // the driver's description as the manager gives it
};

// The user and system data sources, in the driver manager's order.
std::vector<OdbcDataSource> OdbcDataSources();

} // namespace calvetta::db
