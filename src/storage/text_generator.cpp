// Makes the language files and the headers that name their texts from the tables in resources/texts.
//
// A table is UTF-8, one text a line: number, name, English and German, separated by tabs. A line
// "@namespace a::b" names the namespace of the table's header; "#" starts a comment. In a text, \n
// stands for a line break. Numbers and names must be unique across all tables, since every program
// reads one language file.
//
//   calvetta_textgen --headers DIR --english FILE --german FILE TABLE...
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace {

struct Entry
{
    int number;
    QString name, english, german;
};

struct Table
{
    QString name, space;
    std::vector<Entry> entries;
};

[[noreturn]] void Fail(const QString& message)
{
    std::fprintf(stderr, "calvetta_textgen: %s\n", qPrintable(message));
    std::exit(1);
}

// A language file keeps a text on one line: line breaks, quotes and backslashes are escaped.
QString EscapeForLanguageFile(QString text)
{
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return text;
}

QString Unescape(QString cell)
{
    return cell.replace(QLatin1String("\\n"), QLatin1String("\n"));
}

Table ReadTable(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read %1").arg(path));
    Table table{QFileInfo(path).completeBaseName(), {}, {}};
    int lineNumber = 0;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        ++lineNumber;
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1String("@namespace "))) {
            table.space = line.mid(11).trimmed();
            continue;
        }
        const QStringList cells = QString::fromUtf8(raw).split(QLatin1Char('\t'));
        const QString where = QStringLiteral("%1:%2").arg(path).arg(lineNumber);
        if (cells.size() != 4)
            Fail(QStringLiteral("%1: expected number, name, English and German").arg(where));
        bool ok = false;
        const int number = cells[0].toInt(&ok);
        if (!ok || number < 0 || number > 4999)
            Fail(QStringLiteral("%1: the number must lie between 0 and 4999").arg(where));
        if (cells[1].isEmpty() || !cells[1][0].isUpper())
            Fail(QStringLiteral("%1: a name starts with a capital letter").arg(where));
        if (cells[2].trimmed().isEmpty() || cells[3].trimmed().isEmpty())
            Fail(QStringLiteral("%1: every text needs its English and German wording").arg(where));
        table.entries.push_back(
            {number, cells[1], Unescape(cells[2].trimmed()), Unescape(cells[3].trimmed())});
    }
    if (table.space.isEmpty())
        Fail(QStringLiteral("%1 names no @namespace").arg(path));
    return table;
}

void Save(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        Fail(QStringLiteral("cannot write %1").arg(path));
}

QByteArray Utf16WithMark(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

void WriteLanguageFile(const QString& path, const std::vector<Table>& tables, bool german)
{
    std::map<int, QString> texts;
    for (const Table& table : tables)
        for (const Entry& entry : table.entries)
            texts[entry.number] = german ? entry.german : entry.english;
    QString text = german ? QStringLiteral("// Calvetta: deutsche Texte\r\n")
                          : QStringLiteral("// Calvetta: English texts\r\n");
    for (const auto& [number, wording] : texts)
        text += QStringLiteral("%1=%2\r\n")
                    .arg(number, 4, 10, QLatin1Char('0'))
                    .arg(EscapeForLanguageFile(wording));
    Save(path, Utf16WithMark(text));
}

void WriteHeader(const QString& folder, const Table& table)
{
    QString text = QStringLiteral("// Made by calvetta_textgen from resources/texts/%1.tsv; do not edit.\n"
                                  "#pragma once\n\nnamespace %2 {\n\nenum class Text : int\n{\n")
                       .arg(table.name, table.space);
    for (const Entry& entry : table.entries)
        text += QStringLiteral("    %1 = %2,\n").arg(entry.name).arg(entry.number);
    text += QStringLiteral("};\n\n} // namespace %1\n").arg(table.space);
    Save(QStringLiteral("%1/%2_texts.h").arg(folder, table.name), text.toUtf8());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    QString headers, english, german;
    QStringList tablePaths;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const auto next = [&] {
            if (i + 1 >= arguments.size())
                Fail(QStringLiteral("%1 needs a value").arg(argument));
            return arguments[++i];
        };
        if (argument == QLatin1String("--headers"))
            headers = next();
        else if (argument == QLatin1String("--english"))
            english = next();
        else if (argument == QLatin1String("--german"))
            german = next();
        else
            tablePaths << argument;
    }
    if (headers.isEmpty() || english.isEmpty() || german.isEmpty() || tablePaths.isEmpty())
        Fail(QStringLiteral("usage: calvetta_textgen --headers DIR --english FILE --german FILE TABLE..."));

    std::vector<Table> tables;
    std::set<int> numbers;
    std::set<QString> names;
    for (const QString& path : tablePaths) {
        tables.push_back(ReadTable(path));
        for (const Entry& entry : tables.back().entries) {
            if (!numbers.insert(entry.number).second)
                Fail(QStringLiteral("%1: the number %2 is used twice").arg(path).arg(entry.number));
            if (!names.insert(tables.back().space + QLatin1String("::") + entry.name).second)
                Fail(QStringLiteral("%1: the name %2 is used twice").arg(path, entry.name));
        }
    }
    if (!QDir().mkpath(headers))
        Fail(QStringLiteral("cannot make %1").arg(headers));
    for (const Table& table : tables)
        WriteHeader(headers, table);
    WriteLanguageFile(english, tables, false);
    WriteLanguageFile(german, tables, true);
    return 0;
}
