// The system's tables, each declared once in its column order: the declaration gives the CREATE
// statement, the SELECT list and the binding of every column to its member.
#include "storage/records.h"

#include <array>
#include <stdexcept>

namespace calvetta::storage {

namespace {

constexpr int kIdentifierWidth = 60;
constexpr int kTextWidth = 250;

// The few shapes a column takes, so that each table below reads as its list of columns.
template <class Record> ColumnDef<Record> Key(const char* name, int width, QString Record::*member)
{
    return {name, ColumnType::Text, width, member, true, true};
}

template <class Record> ColumnDef<Record> Text(const char* name, int width, QString Record::*member)
{
    return {name, ColumnType::Text, width, member};
}

template <class Record> ColumnDef<Record> LongText(const char* name, QString Record::*member)
{
    return {name, ColumnType::LongText, 0, member};
}

template <class Record> ColumnDef<Record> Number(const char* name, std::int32_t Record::*member)
{
    return {name, ColumnType::Integer, 0, member};
}

template <class Record> ColumnDef<Record> RequiredNumber(const char* name, std::int32_t Record::*member)
{
    return {name, ColumnType::Integer, 0, member, false, true};
}

template <class Record> ColumnDef<Record> Date(const char* name, std::int64_t Record::*member)
{
    return {name, ColumnType::DateTime, 0, member};
}

// Field names and custom fields are addressed by number as well as by name.
constexpr std::array<QString ListRow::*, 15> kFieldNameMembers = {
    &ListRow::F1,  &ListRow::F2,  &ListRow::F3,  &ListRow::F4,  &ListRow::F5,
    &ListRow::F6,  &ListRow::F7,  &ListRow::F8,  &ListRow::F9,  &ListRow::F10,
    &ListRow::F11, &ListRow::F12, &ListRow::F13, &ListRow::F14, &ListRow::F15,
};

constexpr std::array<QString MemberRow::*, 15> kCustomFieldMembers = {
    &MemberRow::TAVO_F0,  &MemberRow::TAVO_F1,  &MemberRow::TAVO_F2,  &MemberRow::TAVO_F3,
    &MemberRow::TAVO_F4,  &MemberRow::TAVO_F5,  &MemberRow::TAVO_F6,  &MemberRow::TAVO_F7,
    &MemberRow::TAVO_F8,  &MemberRow::TAVO_F9,  &MemberRow::TAVO_F10, &MemberRow::TAVO_F11,
    &MemberRow::TAVO_F12, &MemberRow::TAVO_F13, &MemberRow::TAVO_F14,
};

std::size_t CheckedIndex(int index, std::size_t size, const char* what)
{
    if (index < 0 || static_cast<std::size_t>(index) >= size)
        throw std::out_of_range(what);
    return static_cast<std::size_t>(index);
}

} // namespace

QString& ListRow::FieldName(int number)
{
    return this->*kFieldNameMembers[CheckedIndex(number - 1, kFieldNameMembers.size(), "field name number")];
}

const QString& ListRow::FieldName(int number) const
{
    return this->*kFieldNameMembers[CheckedIndex(number - 1, kFieldNameMembers.size(), "field name number")];
}

QString& MemberRow::CustomField(int index)
{
    return this->*kCustomFieldMembers[CheckedIndex(index, kCustomFieldMembers.size(), "custom field index")];
}

const QString& MemberRow::CustomField(int index) const
{
    return this->*kCustomFieldMembers[CheckedIndex(index, kCustomFieldMembers.size(), "custom field index")];
}

const TableDef<ListRow>& ListRow::Table()
{
    using R = ListRow;
    static const TableDef<ListRow> table{
        QStringLiteral("TAVO9_LISTS"),
        CreateLayout::Bracketed,
        {
            Key("LISTID", kIdentifierWidth, &R::LISTID),
            Text("LISTNAME", kTextWidth, &R::LISTNAME),
            Text("LISTDESC", kTextWidth, &R::LISTDESC),
            Text("LISTEMAIL", kTextWidth, &R::LISTEMAIL),
            Text("LISTFNAME", kTextWidth, &R::LISTFNAME),
            Text("LISTADMINEMAIL", kTextWidth, &R::LISTADMINEMAIL),
            Number("LISTACTIVE", &R::LISTACTIVE),
            Number("LISTDOPT", &R::LISTDOPT),
            Number("ADDDOPTFILE", &R::ADDDOPTFILE),
            Number("REMOVEDOPTFILE", &R::REMOVEDOPTFILE),
            Number("WELCOMEENABLE", &R::WELCOMEENABLE),
            Number("BYEENABLE", &R::BYEENABLE),
            Number("ERRORENABLE", &R::ERRORENABLE),
            Number("DBRECIPIS", &R::DBRECIPIS),
            Text("DBTABLE", kTextWidth, &R::DBTABLE),
            Text("SUBJECTADD", kTextWidth, &R::SUBJECTADD),
            Text("SUBJECTREMOVE", kTextWidth, &R::SUBJECTREMOVE),
            Text("SMTPSERVER", kTextWidth, &R::SMTPSERVER),
            Number("SMTPPORT", &R::SMTPPORT),
            Number("SMTPTIMEOUT", &R::SMTPTIMEOUT),
            Number("SMTPAUTH", &R::SMTPAUTH),
            Text("SMTPCHARSET", kTextWidth, &R::SMTPCHARSET),
            Text("SMTPUSER", kTextWidth, &R::SMTPUSER),
            Text("SMTPPASS", kTextWidth, &R::SMTPPASS),
            Text("POPSERVER", kTextWidth, &R::POPSERVER),
            Number("POPAUTH", &R::POPAUTH),
            Number("POPPORT", &R::POPPORT),
            Number("POPTIMEOUT", &R::POPTIMEOUT),
            Text("POPUSER", kTextWidth, &R::POPUSER),
            Text("POPPASS", kTextWidth, &R::POPPASS),
            Number("REMOVEMSG", &R::REMOVEMSG),
            Number("EXTTYPE", &R::EXTTYPE),
            LongText("EXTDBSTR", &R::EXTDBSTR),
            Text("EXTDBTABLE", kTextWidth, &R::EXTDBTABLE),
            Text("EXTEMAILFIELD", kTextWidth, &R::EXTEMAILFIELD),
            Number("EXTNUMOFIELDS", &R::EXTNUMOFIELDS),
            Text("F1", kTextWidth, &R::F1),
            Text("F2", kTextWidth, &R::F2),
            Text("F3", kTextWidth, &R::F3),
            Text("F4", kTextWidth, &R::F4),
            Text("F5", kTextWidth, &R::F5),
            Text("F6", kTextWidth, &R::F6),
            Text("F7", kTextWidth, &R::F7),
            Text("F8", kTextWidth, &R::F8),
            Text("F9", kTextWidth, &R::F9),
            Text("F10", kTextWidth, &R::F10),
            Text("F11", kTextWidth, &R::F11),
            Text("F12", kTextWidth, &R::F12),
            Text("F13", kTextWidth, &R::F13),
            Text("F14", kTextWidth, &R::F14),
            Text("F15", kTextWidth, &R::F15),
            Number("EXTSERVERPAUSE", &R::EXTSERVERPAUSE),
            Number("EXTSERVERPAUSE2", &R::EXTSERVERPAUSE2),
            Number("EXTSERVERMAXCON", &R::EXTSERVERMAXCON),
            Number("EXTSERVERMAXCON2", &R::EXTSERVERMAXCON2),
            Number("LRES1", &R::LRES1),
            Number("LRES2", &R::LRES2),
            Number("LRES3", &R::LRES3),
            Number("LRES4", &R::LRES4),
            Number("LRES5", &R::LRES5),
            Text("SRES1", kTextWidth, &R::SRES1),
            Text("SRES2", kTextWidth, &R::SRES2),
            Text("SRES3", kTextWidth, &R::SRES3),
            Text("SRES4", kTextWidth, &R::SRES4),
            Text("SRES5", kTextWidth, &R::SRES5),
            Date("LISTDATE", &R::LISTDATE),
        },
    };
    return table;
}

const TableDef<UserRow>& UserRow::Table()
{
    using R = UserRow;
    static const TableDef<UserRow> table{
        QStringLiteral("TAVO9_USERS"),
        CreateLayout::Compact,
        {
            Key("USERID", kIdentifierWidth, &R::USERID),
            Text("LISTID", kIdentifierWidth, &R::LISTID),
            Text("USERNAME", kTextWidth, &R::USERNAME),
            Text("USERDESC", kTextWidth, &R::USERDESC),
            Text("EMAIL", kTextWidth, &R::EMAIL),
            Text("SUBJECT_SEND", kTextWidth, &R::SUBJECT_SEND),
            Text("SUBJECT_TESTP", kTextWidth, &R::SUBJECT_TESTP),
            Text("SUBJECT_TESTD", kTextWidth, &R::SUBJECT_TESTD),
            Number("USTATUS", &R::USTATUS),
            Number("SENDREP", &R::SENDREP),
            Number("SENDSEND", &R::SENDSEND),
            Date("USERDATE", &R::USERDATE),
        },
    };
    return table;
}

const TableDef<StatRow>& StatRow::Table()
{
    using R = StatRow;
    static const TableDef<StatRow> table{
        QStringLiteral("TAVO9_STAT"),
        CreateLayout::Compact,
        {
            Key("STATID", kIdentifierWidth, &R::STATID),
            Text("LISTID", kIdentifierWidth, &R::LISTID),
            Date("STATDATE", &R::STATDATE),
            Number("STAT_R1", &R::STAT_R1),
            Number("STAT_R2", &R::STAT_R2),
            Number("STAT_R3", &R::STAT_R3),
            Number("STAT_R4", &R::STAT_R4),
            Number("STAT_R5", &R::STAT_R5),
            Number("STAT_TOTALALL", &R::STAT_TOTALALL),
            Number("STAT_TOTALSUBS", &R::STAT_TOTALSUBS),
            Number("STAT_TOTALREM", &R::STAT_TOTALREM),
            Number("STAT_TOTALRET", &R::STAT_TOTALRET),
            Number("STAT_TOTALPEND", &R::STAT_TOTALPEND),
            Number("STAT_ADDED", &R::STAT_ADDED),
            Number("STAT_REMOVED", &R::STAT_REMOVED),
            Number("STAT_ADDPEND", &R::STAT_ADDPEND),
            Number("STAT_RETURNED", &R::STAT_RETURNED),
        },
    };
    return table;
}

const TableDef<TaskRow>& TaskRow::Table()
{
    using R = TaskRow;
    static const TableDef<TaskRow> table{
        QStringLiteral("TAVO9_TASKS"),
        CreateLayout::Compact,
        {
            Key("TASKID", kIdentifierWidth, &R::TASKID),
            Text("LISTID", kIdentifierWidth, &R::LISTID),
            Text("USERID", kIdentifierWidth, &R::USERID),
            Number("STATUS", &R::STATUS),
            Number("RECIPS", &R::RECIPS),
            Number("SENT", &R::SENT),
            Number("ERRORS", &R::ERRORS),
            Date("SEND_DATE", &R::SEND_DATE),
            Date("START_DATE", &R::START_DATE),
            Date("END_DATE", &R::END_DATE),
            Text("SUBJECT", kTextWidth, &R::SUBJECT),
            Text("MSGDESC", kTextWidth, &R::MSGDESC),
            Text("RECIPIENT", kTextWidth, &R::RECIPIENT),
        },
    };
    return table;
}

const TableDef<MemberRow>& MemberRow::Table()
{
    using R = MemberRow;
    static const TableDef<MemberRow> table{
        {},
        CreateLayout::Spaced,
        {
            Key("TAVO_EMAIL", kTextWidth, &R::TAVO_EMAIL),
            RequiredNumber("TAVO_STATUS", &R::TAVO_STATUS),
            Date("TAVO_DATE", &R::TAVO_DATE),
            Number("TAVO_RCVD", &R::TAVO_RCVD),
            Text("TAVO_F0", kTextWidth, &R::TAVO_F0),
            Text("TAVO_F1", kTextWidth, &R::TAVO_F1),
            Text("TAVO_F2", kTextWidth, &R::TAVO_F2),
            Text("TAVO_F3", kTextWidth, &R::TAVO_F3),
            Text("TAVO_F4", kTextWidth, &R::TAVO_F4),
            Text("TAVO_F5", kTextWidth, &R::TAVO_F5),
            Text("TAVO_F6", kTextWidth, &R::TAVO_F6),
            Text("TAVO_F7", kTextWidth, &R::TAVO_F7),
            Text("TAVO_F8", kTextWidth, &R::TAVO_F8),
            Text("TAVO_F9", kTextWidth, &R::TAVO_F9),
            Text("TAVO_F10", kTextWidth, &R::TAVO_F10),
            Text("TAVO_F11", kTextWidth, &R::TAVO_F11),
            Text("TAVO_F12", kTextWidth, &R::TAVO_F12),
            Text("TAVO_F13", kTextWidth, &R::TAVO_F13),
            Text("TAVO_F14", kTextWidth, &R::TAVO_F14),
        },
    };
    return table;
}

} // namespace calvetta::storage
