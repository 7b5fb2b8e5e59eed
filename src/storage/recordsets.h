// One recordset class for each fixed table of the schema.
#pragma once

#include "storage/records.h"
#include "storage/recordset.h"
#include "storage/scrambler.h"

#include <memory>

namespace calvetta::storage {

class ALISTDB : public Recordset<ListRow>
{
public:
    explicit ALISTDB(db::Connection& connection) : Recordset(connection, ListRow::Table()) {}
    // Opens every row that the filter selects; false when the table cannot be read.
    bool OpenTable() { return Open(); }
    static bool CreateTable(db::Connection& connection);
};

class AUSERDB : public Recordset<UserRow>
{
public:
    explicit AUSERDB(db::Connection& connection) : Recordset(connection, UserRow::Table()) {}
    bool OpenTable() { return Open(); }
    // The stored-value scrambler, as the client code reaches it: a client's columns are keyed by the
    // LISTID of its list.
    static QString Scramble(const QString& text, ScrambleDirection direction, const QString& listId)
    {
        return storage::Scramble(text, direction, listId);
    }
    static bool CreateTable(db::Connection& connection);
};

class ASTATDB : public Recordset<StatRow>
{
public:
    explicit ASTATDB(db::Connection& connection) : Recordset(connection, StatRow::Table()) {}
    bool OpenTable() { return Open(); }
    static bool CreateTable(db::Connection& connection);
};

class ATASKS : public Recordset<TaskRow>
{
public:
    explicit ATASKS(db::Connection& connection) : Recordset(connection, TaskRow::Table()) {}
    // The filtered rows in ascending due time.
    bool OpenBySendDate();
    static bool CreateTable(db::Connection& connection);
};

// The four fixed tables, in the order in which a new database gets them.
bool CreateFixedTables(db::Connection& connection);

// A new embedded database in `file` with the four fixed tables, opened: the system's database as the
// first-run setup makes it. Throws db::DatabaseError when the file exists already or cannot be made; a
// database that did not get all four tables is deleted again, so no half-made file is left behind.
std::unique_ptr<db::Connection> CreateSystemDatabase(const QString& file);

} // namespace calvetta::storage
