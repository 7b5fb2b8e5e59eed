// The rows of the system's tables, one member per column, named after the column and in the table's
// column order. A new record holds empty texts, zero numbers and zero dates (seconds since 1970).
#pragma once

#include "storage/table.h"

#include <cstdint>

#include <QString>

namespace calvetta::storage {

// TAVO9_LISTS: one mailing list.
struct ListRow
{
    QString LISTID, LISTNAME, LISTDESC, LISTEMAIL, LISTFNAME, LISTADMINEMAIL;
    std::int32_t LISTACTIVE = 0, LISTDOPT = 0, ADDDOPTFILE = 0, REMOVEDOPTFILE = 0;
    std::int32_t WELCOMEENABLE = 0, BYEENABLE = 0, ERRORENABLE = 0, DBRECIPIS = 0;
    QString DBTABLE, SUBJECTADD, SUBJECTREMOVE, SMTPSERVER;
    std::int32_t SMTPPORT = 0, SMTPTIMEOUT = 0, SMTPAUTH = 0;
    QString SMTPCHARSET, SMTPUSER, SMTPPASS, POPSERVER;
    std::int32_t POPAUTH = 0, POPPORT = 0, POPTIMEOUT = 0;
    QString POPUSER, POPPASS;
    std::int32_t REMOVEMSG = 0, EXTTYPE = 0;
    QString EXTDBSTR, EXTDBTABLE, EXTEMAILFIELD;
    std::int32_t EXTNUMOFIELDS = 0;
    QString F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15;
    std::int32_t EXTSERVERPAUSE = 0, EXTSERVERPAUSE2 = 0, EXTSERVERMAXCON = 0, EXTSERVERMAXCON2 = 0;
    std::int32_t LRES1 = 0, LRES2 = 0, LRES3 = 0, LRES4 = 0, LRES5 = 0;
    QString SRES1, SRES2, SRES3, SRES4, SRES5;
    std::int64_t LISTDATE = 0;

    // F1 ... F15 by number, 1 to 15.
    QString& FieldName(int number);
    const QString& FieldName(int number) const;

    static const TableDef<ListRow>& Table();
};

// TAVO9_USERS: one client account.
struct UserRow
{
    QString USERID, LISTID, USERNAME, USERDESC, EMAIL, SUBJECT_SEND, SUBJECT_TESTP, SUBJECT_TESTD;
    std::int32_t USTATUS = 0, SENDREP = 0, SENDSEND = 0;
    std::int64_t USERDATE = 0;

    static const TableDef<UserRow>& Table();
};

// TAVO9_STAT: one list's statistics of one day.
struct StatRow
{
    QString STATID, LISTID;
    std::int64_t STATDATE = 0;
    std::int32_t STAT_R1 = 0, STAT_R2 = 0, STAT_R3 = 0, STAT_R4 = 0, STAT_R5 = 0;
    std::int32_t STAT_TOTALALL = 0, STAT_TOTALSUBS = 0, STAT_TOTALREM = 0, STAT_TOTALRET = 0,
                 STAT_TOTALPEND = 0;
    std::int32_t STAT_ADDED = 0, STAT_REMOVED = 0, STAT_ADDPEND = 0, STAT_RETURNED = 0;

    static const TableDef<StatRow>& Table();
};

// TAVO9_TASKS: one mailing.
struct TaskRow
{
    QString TASKID, LISTID, USERID;
    std::int32_t STATUS = 0, RECIPS = 0, SENT = 0, ERRORS = 0;
    std::int64_t SEND_DATE = 0, START_DATE = 0, END_DATE = 0;
    QString SUBJECT, MSGDESC, RECIPIENT;

    static const TableDef<TaskRow>& Table();
};

// A list's member table, named by the list's DBTABLE.
struct MemberRow
{
    QString TAVO_EMAIL;
    std::int32_t TAVO_STATUS = 0;
    std::int64_t TAVO_DATE = 0;
    std::int32_t TAVO_RCVD = 0;
    QString TAVO_F0, TAVO_F1, TAVO_F2, TAVO_F3, TAVO_F4, TAVO_F5, TAVO_F6, TAVO_F7, TAVO_F8, TAVO_F9,
        TAVO_F10, TAVO_F11, TAVO_F12, TAVO_F13, TAVO_F14;

    // TAVO_F0 ... TAVO_F14 by index, 0 to 14.
    QString& CustomField(int index);
    const QString& CustomField(int index) const;

    static const TableDef<MemberRow>& Table();
};

enum class TaskStatus : std::int32_t
{
    Waiting = 0,
    Sending = 1,
    Finished = 2,
    Paused = 3,
    ReportDeleted = 9, // finished, its report deleted in the main program
};

enum class MemberStatus : std::int32_t
{
    Active = 0,
    Removed = 1,
    Returned = 2,
    AwaitingConfirmation = 3,
    Pending = 4, // counted by the statistics; nothing sets it
};

// USTATUS of a client account.
enum class ClientStatus : std::int32_t
{
    Disabled = 0,
    Active = 1,
    InstructionDue = 9, // active, the instruction message still to be sent
};

} // namespace calvetta::storage
