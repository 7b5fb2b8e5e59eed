// A linked list's outside source, read as the system reads its members later: through the same
// connection, with names quoted by the source's dialect, so a table or column with blanks or in mixed
// case is found as it is named. Nothing here writes to the source.
#include "wizard/outside_source.h"

#include "platform/database/connect_string.h"

#include <algorithm>

namespace calvetta::wizard {

namespace {

struct DriverPattern
{
    SourceKind kind;
    const char* pattern; // as a Windows driver names the files it reads
    const char* format;  // as another driver names the format
};

constexpr DriverPattern kDriverPatterns[] = {
    {SourceKind::AccessFile, "*.accdb", "mdb"},
    {SourceKind::ExcelFile, "*.xlsx", "excel"},
};

const QString kSpreadsheetMark = QStringLiteral("EXCEL");
const QLatin1Char kSheetMark('$');
const QLatin1String kAccessSystemPrefix("MSys");

bool IsSpreadsheet(const QString& connectString)
{
    return connectString.toUpper().contains(kSpreadsheetMark);
}

QString SelectAll(const db::Connection& connection, const QString& table)
{
    return QStringLiteral("SELECT * FROM %1").arg(connection.Quote(table));
}

} // namespace

QString StripNumberSuffix(const QString& text)
{
    if (text.size() < 3 || !text.endsWith(QLatin1String(".0")))
        return text;
    const QString number = text.chopped(2);
    const bool digits =
        std::all_of(number.begin(), number.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    return digits ? number : text;
}

QString FindOdbcDriver(SourceKind kind, const QStringList& installedDrivers)
{
    for (const DriverPattern& entry : kDriverPatterns) {
        if (entry.kind != kind)
            continue;
        for (const QString& driver : installedDrivers)
            if (driver.contains(QLatin1String(entry.pattern)))
                return driver;
        for (const QString& driver : installedDrivers)
            if (driver.contains(QLatin1String(entry.format), Qt::CaseInsensitive))
                return driver;
    }
    return {};
}

QString FileConnectString(SourceKind kind, const QString& path, const QStringList& installedDrivers)
{
    const QString driver = FindOdbcDriver(kind, installedDrivers);
    if (driver.isEmpty())
        return {};
    return db::FileConnectString(driver, path);
}

QString WithoutOdbcPrefix(const QString& connectString)
{
    return connectString.startsWith(QLatin1String("ODBC;")) ? connectString.mid(5) : connectString;
}

QString DataSourceConnectString(const QString& dataSourceName)
{
    return QStringLiteral("DSN=%1").arg(dataSourceName);
}

SourceRefusal TestSource(const QString& connectString, QString* detail)
{
    try {
        db::Connection::OpenCatalog(connectString.trimmed());
        return SourceRefusal::None;
    } catch (const db::DatabaseError& error) {
        if (detail)
            *detail = error.message();
    }
    return IsSpreadsheet(connectString) ? SourceRefusal::SpreadsheetNotOpened
                                        : SourceRefusal::SourceNotOpened;
}

QStringList SourceTables(const QString& connectString)
{
    const bool spreadsheet = IsSpreadsheet(connectString);
    QStringList names = db::Connection::OpenCatalog(connectString.trimmed())->TableNames(spreadsheet);
    if (spreadsheet)
        names.removeIf([](const QString& name) { return !name.contains(kSheetMark); });
    else if (db::Connection::LeadsToAccessFile(connectString))
        // An Access file keeps its own catalog in "MSys" tables, which its driver lists as tables.
        names.removeIf([](const QString& name) { return name.startsWith(kAccessSystemPrefix); });
    return names;
}

std::vector<SourceColumn> SourceColumns(const QString& connectString, const QString& table)
{
    const std::unique_ptr<db::Connection> source = db::Connection::OpenLinked(connectString.trimmed(), table);
    db::Row first;
    QStringList names;
    {
        // The source is someone else's: even a table name cannot make this statement change it.
        db::Transaction reading(*source, db::TransactionKind::ReadOnly);
        names = source->ColumnNames(SelectAll(*source, table), first);
    }
    std::vector<SourceColumn> columns;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString sample = i < static_cast<qsizetype>(first.size())
                                   ? db::ToText(first[static_cast<std::size_t>(i)])
                                   : QString();
        columns.push_back({names.at(i), StripNumberSuffix(sample.trimmed())});
    }
    return columns;
}

ColumnChoice::ColumnChoice(const QStringList& columns)
{
    for (const QString& column : columns)
        if (!m_available.contains(column, Qt::CaseInsensitive))
            m_available << column;
    m_available.sort(Qt::CaseInsensitive);
}

void ColumnChoice::Move(const QStringList& names, QStringList& from, QStringList& to, bool onlyNonEmpty)
{
    for (const QString& name : names) {
        if (onlyNonEmpty && name.trimmed().isEmpty())
            continue;
        // The whole name is compared, so moving "Name" leaves "Name2" where it is.
        const auto same = [&](const QString& entry) { return entry.compare(name, Qt::CaseInsensitive) == 0; };
        from.removeIf(same);
        if (std::none_of(to.begin(), to.end(), same))
            to << name.trimmed();
    }
    to.sort(Qt::CaseInsensitive);
}

void ColumnChoice::Add(const QStringList& available)
{
    Move(available, m_available, m_chosen, true);
}

void ColumnChoice::AddFirst()
{
    Move(m_available.mid(0, kMostChosen), m_available, m_chosen, true);
}

void ColumnChoice::Remove(const QStringList& chosen)
{
    Move(chosen, m_chosen, m_available, false);
}

void ColumnChoice::RemoveAll()
{
    const QStringList all = m_chosen; // Move changes the list it takes from
    Move(all, m_chosen, m_available, false);
}

} // namespace calvetta::wizard
