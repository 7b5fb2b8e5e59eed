// Connect strings as the settings files and the lists table keep them: the value of every PWD or
// PASSWORD key scrambled with a key of its own and marked "@@", the rest as typed, so that a file shows
// where the database is but not how to log in to it. A password without the mark, as older files and
// hand-edited ones hold it, reads as it stands. An older plain one that begins with "@@" reads as
// scrambled: nothing tells it from a stored one, every scrambled value of the system carries the same
// mark, and typing it again in the setup stores it in the form that reads back whole. Scrambling is not
// encryption: it keeps a password from a glance at a file, not from someone who sets out to read it.
#pragma once

#include <QString>

namespace calvetta::storage {

// The form to store: each password value scrambled, as far as a driver reads it, so that the stored
// form reads back as typed and opens with the password that was tested.
QString StoreConnectString(const QString& connectString);

// The connect string to open, from its stored form or from a plain one.
QString ReadConnectString(const QString& stored);

// DBLINK of local9.brenik, ready to open; cut to `maxChars` characters as each program reads it.
QString ReadDatabaseLink(const QString& localSettingsPath, int maxChars = 16000);

// Stores `link` as DBLINK of local9.brenik; false when it cannot be written.
bool WriteDatabaseLink(const QString& localSettingsPath, const QString& link);

} // namespace calvetta::storage
