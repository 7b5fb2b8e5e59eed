// Where the recipients of a mailing's first run come from: the active members of the list's member
// table, or the addresses of a linked list's outside table that the list's own member table does not
// hold as removed, returned or awaiting confirmation. Both are narrowed by the mailing's condition and
// read a page at a time by their key, each page one finished statement in a read-only transaction, so
// that a million members cost no more memory than a thousand and a condition cannot change the data.
#pragma once

#include "platform/database/connection.h"
#include "service/mailing/job_database.h"
#include "storage/member_table.h"
#include "storage/string_array_file.h"

#include <functional>

#include <QString>
#include <QStringList>

namespace calvetta::storage {
struct CListRecord;
}

namespace calvetta::service {

// True for a list whose members live in an outside table (EXTTYPE 1).
bool IsLinkedList(const storage::CListRecord& list);

// The addresses read in one page.
inline constexpr int kRecipientPage = 1000;

using storage::RewriteForMemberTable;

class RecipientSource
{
public:
    virtual ~RecipientSource() = default;
    // The next addresses that may be recipients, in the source's key order; empty at the end. Throws
    // db::DatabaseError.
    virtual QStringList NextPage() = 0;
};

// The members of status 0 of a list's member table that meet the condition (translated SQL or empty).
class MemberTableSource final : public RecipientSource
{
public:
    MemberTableSource(db::Connection& database, QString memberTable, QString condition);
    QStringList NextPage() override;

private:
    db::Connection& m_database;
    QString m_sql;
    QVariant m_after; // the last key read
};

struct LinkedTable
{
    QString table;       // EXTDBTABLE
    QString emailColumn; // EXTEMAILFIELD
    QString condition;   // translated SQL or empty
};

// The addresses of a linked list's outside table that meet the condition, trimmed. Empty addresses and
// those holding a blank, a double quote, a semicolon or a comma are left out; an apostrophe is an
// ordinary character of an address. An address that the list's own member table holds with a status
// other than 0 is left out too: a removed member stays removed.
class LinkedSource final : public RecipientSource
{
public:
    LinkedSource(db::Connection& outside, const LinkedTable& linked, db::Connection& database,
                 QString memberTable);
    QStringList NextPage() override;

    static bool IsUsableAddress(const QString& address);

private:
    QStringList WithoutInactiveMembers(const QStringList& addresses);

    db::Connection& m_outside;
    QString m_sql;
    QVariant m_after;
    db::Connection& m_database;
    QString m_inactiveSql;
};

// Copies the source's addresses into the job table, less those that the blacklist (lower-cased) holds,
// tested in lower case, which it counts. An address longer than the job table's column is left out. False
// when a stop was requested between two pages: the copy is then to be given up.
bool CopyRecipients(RecipientSource& source, const storage::CStringArrayFile& blacklist,
                    JobDatabase::Filler& job, const std::function<bool()>& stopRequested, int& blacklisted);

} // namespace calvetta::service
