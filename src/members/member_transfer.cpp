#include "members/member_transfer.h"

#include "members/csv_table.h"
#include "members/member_changes.h"
#include "members/member_pages.h"
#include "platform/clock.h"

#include <algorithm>

#include <QFile>
#include <QSaveFile>
#include <QSet>

namespace calvetta::members {

namespace {

constexpr int kMemberTableFields = 15;
constexpr qsizetype kLongestValue = 250; // the width of the member table's text columns
constexpr int kProgressStep = 1000;
constexpr int kExportPage = 1000;
constexpr char kBom[] = "\xEF\xBB\xBF";
const QString kEmailHeading = QStringLiteral("EMAIL");

ImportReport Fault(ImportFault fault, const QString& detail = {}, int line = 0)
{
    ImportReport report;
    report.fault = fault;
    report.detail = detail;
    report.line = line;
    return report;
}

// Where each column of the file goes: -1 the address, else the index of the field.
struct Columns
{
    std::vector<int> target;
    int address = -1;
};

std::variant<Columns, ImportReport> ReadHeading(const QStringList& heading, const QStringList& fieldNames)
{
    // A file without a heading begins with a member; that it names no EMAIL column says so best.
    const bool namesAddress = std::any_of(heading.begin(), heading.end(), [](const QString& name) {
        return name.trimmed().compare(kEmailHeading, Qt::CaseInsensitive) == 0;
    });
    if (!namesAddress)
        return Fault(ImportFault::NoEmailHeading);
    Columns columns;
    QSet<QString> seen;
    for (qsizetype i = 0; i < heading.size(); ++i) {
        const QString name = heading[i].trimmed();
        if (seen.contains(name.toUpper()))
            return Fault(ImportFault::DuplicateHeading, name);
        seen.insert(name.toUpper());
        if (name.compare(kEmailHeading, Qt::CaseInsensitive) == 0) {
            columns.address = static_cast<int>(i);
            columns.target.push_back(-1);
            continue;
        }
        int field = -1;
        for (int f = 0; f < fieldNames.size() && field < 0; ++f)
            if (fieldNames[f].trimmed().compare(name, Qt::CaseInsensitive) == 0)
                field = f;
        if (field < 0)
            return Fault(ImportFault::UnknownHeading, name);
        columns.target.push_back(field);
    }
    return columns;
}

class MemberWriter
{
public:
    MemberWriter(db::Connection& database, const QString& table, const Columns& columns) : m_db(database)
    {
        const QString quotedTable = database.Quote(table);
        const QString address = database.Quote(QStringLiteral("TAVO_EMAIL"));
        QStringList insertColumns{address, database.Quote(QStringLiteral("TAVO_STATUS")),
                                  database.Quote(QStringLiteral("TAVO_DATE")),
                                  database.Quote(QStringLiteral("TAVO_RCVD"))};
        QStringList places{QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?"),
                           QStringLiteral("?")};
        for (int i = 0; i < kMemberTableFields; ++i) {
            insertColumns << database.Quote(QStringLiteral("TAVO_F%1").arg(i));
            places << QStringLiteral("?");
        }
        m_insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(quotedTable, insertColumns.join(QLatin1Char(',')), places.join(QLatin1Char(',')));
        QStringList sets;
        for (const int field : columns.target)
            if (field >= 0) {
                sets << database.Quote(QStringLiteral("TAVO_F%1").arg(field)) + QStringLiteral(" = ?");
                m_updated.push_back(field);
            }
        if (!sets.isEmpty())
            m_update = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                           .arg(quotedTable, sets.join(QLatin1Char(',')), address);
        m_selectAll = QStringLiteral("SELECT %1 FROM %2").arg(address, quotedTable);
    }

    QSet<QString> ExistingAddresses()
    {
        QSet<QString> existing;
        m_db.Query(m_selectAll, {}, [&](const db::Row& row) {
            existing.insert(db::ToText(row.at(0)).toLower());
            return true;
        });
        return existing;
    }

    void Insert(const QString& address, const QStringList& fields)
    {
        db::Values values{address, qint64{static_cast<std::int32_t>(storage::MemberStatus::Active)},
                          db::FromSeconds(m_now), qint64{0}};
        for (int i = 0; i < kMemberTableFields; ++i)
            values.push_back(fields[i]);
        m_db.Execute(m_insert, values);
    }

    // The member keeps its status and its date: only the fields that the file names change.
    bool Update(const QString& address, const QStringList& fields)
    {
        if (m_update.isEmpty())
            return false;
        db::Values values;
        for (const int field : m_updated)
            values.push_back(fields[field]);
        values.push_back(address);
        m_db.Execute(m_update, values);
        return true;
    }

private:
    db::Connection& m_db;
    QString m_insert, m_update, m_selectAll;
    std::vector<int> m_updated;
    std::int64_t m_now = Clock::NowSeconds();
};

// Why the record is passed over, or nothing; `fields` gets the values by field index.
std::optional<SkippedLine> ReadRecord(const CsvRecord& record, const Columns& columns,
                                      const QStringList& heading, QString& address, QStringList& fields)
{
    if (record.fields.size() != static_cast<qsizetype>(columns.target.size()))
        return SkippedLine{record.line, SkipReason::ColumnCount, QString::number(record.fields.size())};
    address = AcceptedAddress(record.fields[columns.address]);
    if (address.isEmpty())
        return SkippedLine{record.line, SkipReason::BadAddress, record.fields[columns.address].trimmed()};
    fields = QStringList(kMemberTableFields);
    for (qsizetype i = 0; i < record.fields.size(); ++i) {
        const int field = columns.target[i];
        if (field < 0)
            continue;
        const QString& value = record.fields[i];
        if (value.size() > kLongestValue)
            return SkippedLine{record.line, SkipReason::TooLong, heading[i].trimmed()};
        fields[field] = value;
    }
    return std::nullopt;
}

} // namespace

ImportReport ImportMembers(db::Connection& database, const storage::CListRecord& list, const QByteArray& csv,
                           const Progress& progress)
{
    if (IsLinkedList(list))
        return Fault(ImportFault::LinkedList);
    const auto parsed = ReadCsv(csv);
    if (const auto* error = std::get_if<CsvError>(&parsed))
        return Fault(error->fault == CsvFault::NotUtf8 ? ImportFault::NotUtf8 : ImportFault::Malformed, {},
                     error->line);
    const std::vector<CsvRecord>& records = std::get<std::vector<CsvRecord>>(parsed);
    if (records.empty())
        return Fault(ImportFault::Empty);
    const QStringList& heading = records.front().fields;
    auto columns = ReadHeading(heading, list.ext.fieldNames.mid(0, kMemberTableFields));
    if (auto* refused = std::get_if<ImportReport>(&columns))
        return *refused;

    ImportReport report;
    report.columns = static_cast<int>(heading.size());
    const auto total = static_cast<qint64>(records.size() - 1);
    try {
        db::Transaction transaction(database, db::TransactionKind::Write);
        MemberWriter writer(database, list.memberTable, std::get<Columns>(columns));
        const QSet<QString> existing = writer.ExistingAddresses();
        QSet<QString> seen;
        for (std::size_t r = 1; r < records.size(); ++r) {
            if (progress && r % kProgressStep == 0)
                progress(static_cast<qint64>(r), total);
            QString address;
            QStringList fields;
            if (auto skipped = ReadRecord(records[r], std::get<Columns>(columns), heading, address, fields)) {
                report.skipped.push_back(std::move(*skipped));
                continue;
            }
            if (seen.contains(address)) {
                report.skipped.push_back({records[r].line, SkipReason::Duplicate, address});
                continue;
            }
            seen.insert(address);
            if (!existing.contains(address)) {
                writer.Insert(address, fields);
                ++report.added;
            } else if (writer.Update(address, fields)) {
                ++report.updated;
            }
        }
        transaction.Commit();
    } catch (const db::DatabaseError& error) {
        return Fault(ImportFault::Refused, error.message());
    }
    if (progress)
        progress(total, total);
    return report;
}

ImportReport ImportMembersFromFile(db::Connection& database, const storage::CListRecord& list,
                                   const QString& path, const Progress& progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fault(ImportFault::FileNotRead, path);
    return ImportMembers(database, list, file.readAll(), progress);
}

QStringList ExportHeading(const storage::CListRecord& list)
{
    QStringList heading{kEmailHeading};
    for (const QString& name : list.ext.fieldNames.mid(0, IsLinkedList(list) ? -1 : kMemberTableFields))
        heading << name;
    return heading;
}

ExportReport ExportMembers(db::Connection& database, db::Connection* outside,
                           const storage::CListRecord& list, const QString& path, const Progress& progress)
{
    auto made = MemberPages::Make(list, ViewerTab::Subscribed, {}, database, outside);
    if (const auto* refused = std::get_if<MemberPages::Refusal>(&made))
        return {false, 0, refused->reason};
    const MemberPages& pages = std::get<MemberPages>(made);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {false, 0, file.errorString()};
    // The mark tells spreadsheets that the text is UTF-8.
    file.write(kBom);
    file.write(CsvLine(ExportHeading(list)));
    ExportReport report;
    try {
        const qint64 total = pages.Count().value_or(0);
        std::optional<QString> after;
        for (;;) {
            const std::vector<MemberEntry> page = pages.Page(after, kExportPage);
            for (const MemberEntry& entry : page)
                file.write(CsvLine(QStringList{entry.address} + entry.fields));
            report.members += static_cast<qint64>(page.size());
            if (progress)
                progress(report.members, total);
            if (static_cast<int>(page.size()) < kExportPage)
                break;
            after = page.back().address;
        }
    } catch (const db::DatabaseError& error) {
        file.cancelWriting();
        return {false, 0, error.message()};
    }
    if (!file.commit())
        return {false, 0, file.errorString()};
    report.written = true;
    return report;
}

} // namespace calvetta::members
