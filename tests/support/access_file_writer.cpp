// The file is a row of 4 KB pages: the database page, a page of usage maps, then for the catalog
// (MSysObjects, whose definition always stands on page 2) and for the table each a definition page and
// its data pages. Numbers are little-endian, texts UCS-2 (UTF-16 without surrogates here).
#include "support/access_file_writer.h"

#include <array>
#include <stdexcept>

#include <QFile>
#include <QVariant>
#include <QtEndian>

namespace calvetta::testing {

namespace {

constexpr int kPageSize = 4096;
constexpr quint8 kDataPage = 0x01;
constexpr quint8 kDefinitionPage = 0x02;
constexpr quint32 kCatalogPage = 2;
constexpr quint32 kUsageMapPage = 1;
constexpr qsizetype kDataPageHeader = 14; // the row count stands at 12, the row offsets follow
constexpr qsizetype kUsageBitmapBytes = 64;

enum ColumnType : quint8
{
    kInt = 0x03,
    kLongInt = 0x04,
    kText = 0x0a,
    kOle = 0x0b,
};

// What the catalog's columns and the table's are: fixed numbers first, then texts and blobs.
struct Column
{
    QString name;
    ColumnType type;
    int fixedSize() const { return type == kInt ? 2 : type == kLongInt ? 4 : 0; }
    bool fixed() const { return fixedSize() > 0; }
};

using Values = std::vector<QVariant>;

void Put16(QByteArray& bytes, qsizetype at, quint16 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

void Put32(QByteArray& bytes, qsizetype at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

void Append16(QByteArray& bytes, quint16 value)
{
    bytes.append(2, '\0');
    Put16(bytes, bytes.size() - 2, value);
}

QByteArray Ucs2(const QString& text)
{
    QByteArray bytes;
    for (const QChar c : text)
        Append16(bytes, c.unicode());
    return bytes;
}

// Where a row lives: its page in the upper three bytes, its number on that page in the lowest.
quint32 PageRow(quint32 page, quint32 row)
{
    return page << 8 | row;
}

// A row: column count, fixed fields, variable fields, the end of the data and the variable fields'
// offsets from the last to the first, their count, and the null mask (a set bit is a value).
QByteArray Row(const std::vector<Column>& columns, const Values& values)
{
    QByteArray row;
    Append16(row, static_cast<quint16>(columns.size()));
    QByteArray present((static_cast<qsizetype>(columns.size()) + 7) / 8, '\0');
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (!values[i].isNull())
            present[static_cast<qsizetype>(i / 8)] |= static_cast<char>(1 << (i % 8));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (!columns[i].fixed())
            continue;
        const qsizetype at = row.size();
        row.append(columns[i].fixedSize(), '\0');
        const quint32 number = values[i].toUInt();
        if (columns[i].fixedSize() == 2)
            Put16(row, at, static_cast<quint16>(number));
        else
            Put32(row, at, number);
    }
    std::vector<quint16> offsets;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].fixed())
            continue;
        offsets.push_back(static_cast<quint16>(row.size()));
        if (!values[i].isNull())
            row.append(Ucs2(values[i].toString()));
    }
    Append16(row, static_cast<quint16>(row.size()));
    for (auto offset = offsets.rbegin(); offset != offsets.rend(); ++offset)
        Append16(row, *offset);
    Append16(row, static_cast<quint16>(offsets.size()));
    return row + present;
}

// A data page of the table defined on `owner`; rows fill it from its end towards its head.
QByteArray DataPage(quint32 owner, const std::vector<QByteArray>& rows)
{
    QByteArray page(kPageSize, '\0');
    page[0] = static_cast<char>(kDataPage);
    page[1] = 0x01;
    Put32(page, 4, owner);
    Put16(page, 12, static_cast<quint16>(rows.size()));
    qsizetype end = kPageSize;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        end -= rows[i].size();
        if (end < kDataPageHeader + 2 * static_cast<qsizetype>(rows.size()))
            throw std::runtime_error("the rows do not fit the page");
        page.replace(end, rows[i].size(), rows[i]);
        Put16(page, kDataPageHeader + 2 * static_cast<qsizetype>(i), static_cast<quint16>(end));
    }
    Put16(page, 2, static_cast<quint16>(end - kDataPageHeader - 2 * static_cast<qsizetype>(rows.size())));
    return page;
}

// A usage map of the kind that holds its bitmap itself: from page 0, a bit for each page.
QByteArray UsageMap(const std::vector<quint32>& pages)
{
    QByteArray map(1 + 4 + kUsageBitmapBytes, '\0');
    for (const quint32 page : pages)
        map[5 + page / 8] = static_cast<char>(map[5 + page / 8] | (1 << (page % 8)));
    return map;
}

struct TableLayout
{
    std::vector<Column> columns;
    qsizetype rowCount = 0;
    bool system = false;
    quint32 usedMap = 0; // page and row of the usage map of its pages
    quint32 freeMap = 0; // and of its pages with free space
};

// The definition page: counts, the two usage maps, then 25 bytes for each column and the names.
QByteArray DefinitionPage(const TableLayout& table)
{
    constexpr qsizetype kColumnsStart = 63;
    constexpr qsizetype kColumnEntry = 25;
    constexpr quint16 kGeneralSortOrder = 0x409;
    QByteArray page(kPageSize, '\0');
    page[0] = static_cast<char>(kDefinitionPage);
    page[1] = 0x01;
    Put32(page, 16, static_cast<quint32>(table.rowCount));
    page[40] = table.system ? 0x53 : 0x4e;
    quint16 fixedOffset = 0;
    quint16 variable = 0;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const Column& column = table.columns[i];
        const qsizetype at = kColumnsStart + kColumnEntry * static_cast<qsizetype>(i);
        page[at] = static_cast<char>(column.type);
        Put16(page, at + 5, static_cast<quint16>(i));
        Put16(page, at + 7, column.fixed() ? 0 : variable);
        Put16(page, at + 9, static_cast<quint16>(i));
        if (column.type == kText)
            Put16(page, at + 11, kGeneralSortOrder);
        page[at + 15] = column.fixed() ? 0x03 : 0x02; // fixed length, may be null
        Put16(page, at + 21, column.fixed() ? fixedOffset : 0);
        Put16(page, at + 23, column.type == kText ? 2 * 255 : static_cast<quint16>(column.fixedSize()));
        if (column.fixed())
            fixedOffset = static_cast<quint16>(fixedOffset + column.fixedSize());
        else
            ++variable;
    }
    Put16(page, 41, static_cast<quint16>(table.columns.size()));
    Put16(page, 43, variable);
    Put16(page, 45, static_cast<quint16>(table.columns.size()));
    Put32(page, 55, table.usedMap);
    Put32(page, 59, table.freeMap);
    qsizetype at = kColumnsStart + kColumnEntry * static_cast<qsizetype>(table.columns.size());
    for (const Column& column : table.columns) {
        const QByteArray name = Ucs2(column.name);
        Put16(page, at, static_cast<quint16>(name.size()));
        page.replace(at + 2, name.size(), name);
        at += 2 + name.size();
    }
    Put16(page, at, 0xffff); // no variable column has usage maps of its own
    at += 2;
    Put32(page, 8, static_cast<quint32>(at - 8));
    Put16(page, 2, static_cast<quint16>(kPageSize - at - 8));
    return page;
}

// RC4, with which the database page hides its settings.
void Rc4(QByteArray& bytes, qsizetype from, qsizetype length, const std::array<quint8, 4>& key)
{
    std::array<quint8, 256> state;
    for (int i = 0; i < 256; ++i)
        state[i] = static_cast<quint8>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + state[i] + key[i % key.size()]) & 0xff;
        std::swap(state[i], state[j]);
    }
    for (qsizetype n = 0, i = 0, j = 0; n < length; ++n) {
        i = (i + 1) & 0xff;
        j = (j + state[i]) & 0xff;
        std::swap(state[i], state[j]);
        bytes[from + n] = static_cast<char>(bytes[from + n] ^ state[(state[i] + state[j]) & 0xff]);
    }
}

// The database page: the format's name, Jet 4, and its hidden part with no password, no encryption
// key, code page 1252 and the General sort order.
QByteArray DatabasePage()
{
    QByteArray page(kPageSize, '\0');
    page[1] = 0x01;
    page.replace(4, 16, QByteArray("Standard Jet DB\0", 16));
    Put32(page, 0x14, 1);
    Put16(page, 0x3c, 1252);
    Put32(page, 0x6e, 0x409);
    Rc4(page, 0x18, 128, {0xc7, 0xda, 0x39, 0x6b});
    return page;
}

std::vector<QByteArray> RowsOf(const std::vector<Column>& columns, const std::vector<Values>& values)
{
    std::vector<QByteArray> rows;
    for (const Values& row : values)
        rows.push_back(Row(columns, row));
    return rows;
}

// The rows in the groups that fill one data page each, in their order.
std::vector<std::vector<QByteArray>> SpreadOverPages(const std::vector<QByteArray>& rows)
{
    std::vector<std::vector<QByteArray>> pages(1);
    qsizetype used = kDataPageHeader;
    for (const QByteArray& row : rows) {
        if (used + 2 + row.size() > kPageSize) {
            pages.emplace_back();
            used = kDataPageHeader;
        }
        pages.back().push_back(row);
        used += 2 + row.size();
    }
    return pages;
}

} // namespace

void WriteAccessFile(const QString& path, const QString& table, const QStringList& columns,
                     const std::vector<QStringList>& rows)
{
    constexpr quint32 kCatalogData = 3;
    constexpr quint32 kTablePage = 4;
    constexpr quint32 kFirstTableData = 5;
    constexpr quint32 kUserTable = 1; // the catalog's object type of a table
    constexpr quint32 kSystemFlags = 0x80000002;

    TableLayout catalog;
    catalog.columns = {{QStringLiteral("Id"), kLongInt},
                       {QStringLiteral("Type"), kInt},
                       {QStringLiteral("Flags"), kLongInt},
                       {QStringLiteral("Name"), kText},
                       {QStringLiteral("LvProp"), kOle}};
    catalog.system = true;
    catalog.rowCount = 2;
    catalog.usedMap = PageRow(kUsageMapPage, 0);
    catalog.freeMap = PageRow(kUsageMapPage, 1);
    const std::vector<Values> catalogRows{
        {kCatalogPage, kUserTable, kSystemFlags, QStringLiteral("MSysObjects"), QVariant()},
        {kTablePage, kUserTable, 0u, table, QVariant()}};

    TableLayout user;
    for (const QString& column : columns)
        user.columns.push_back({column, kText});
    user.rowCount = static_cast<qsizetype>(rows.size());
    user.usedMap = PageRow(kUsageMapPage, 2);
    user.freeMap = PageRow(kUsageMapPage, 3);
    std::vector<Values> userRows;
    for (const QStringList& row : rows) {
        Values values;
        for (const QString& field : row)
            values.push_back(field.isNull() ? QVariant() : QVariant(field));
        values.resize(columns.size());
        userRows.push_back(values);
    }

    const std::vector<std::vector<QByteArray>> userPages = SpreadOverPages(RowsOf(user.columns, userRows));
    std::vector<quint32> userPageNumbers;
    for (std::size_t i = 0; i < userPages.size(); ++i)
        userPageNumbers.push_back(kFirstTableData + static_cast<quint32>(i));
    if (userPageNumbers.back() >= 8 * kUsageBitmapBytes)
        throw std::runtime_error("the rows do not fit the pages of one usage map");

    QByteArray file = DatabasePage();
    file += DataPage(0, {UsageMap({kCatalogData}), UsageMap({}), UsageMap(userPageNumbers), UsageMap({})});
    file += DefinitionPage(catalog);
    file += DataPage(kCatalogPage, RowsOf(catalog.columns, catalogRows));
    file += DefinitionPage(user);
    for (const std::vector<QByteArray>& page : userPages)
        file += DataPage(kTablePage, page);

    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
        throw std::runtime_error("cannot write the Access file");
}

} // namespace calvetta::testing
