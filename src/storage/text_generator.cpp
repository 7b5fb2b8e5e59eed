// Makes the language files and the headers that name their texts from the tables in resources/texts.
//
// A table is UTF-8, one text a line: number, name, English and German, separated by tabs. A line
// "@namespace a::b" names the namespace of the table's header; "#" starts a comment. In a text, \n
// stands for a line break. Numbers and names must be unique across all tables, since every program
// reads one language file, and each table has a namespace of its own, since each header declares
// its own enum Text.
//
// The build stops on a text that the reader would not give back as written: one whose English and
// German placeholders differ, one that names a web address outside the allowed hosts, or one that
// the file's escaping cannot carry.
//
//   calvetta_textgen --headers DIR --english FILE --german FILE TABLE...
#include "storage/language_file_rules.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

namespace {

namespace rules = calvetta::storage::language_file;

constexpr int kFirstNumber = 0;
constexpr int kLastNumber = 4999; // the language table has 5000 slots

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

QString Unescape(QString cell)
{
    return cell.replace(QLatin1String("\\n"), QLatin1String("\n"));
}

void CheckWording(const QString& where, const QString& language, const QString& text)
{
    if (!rules::SurvivesEscaping(text))
        Fail(
            QStringLiteral("%1: the %2 text has a backslash before \"n\", which a language file cannot carry")
                .arg(where, language));
    if (rules::NamesForeignAddress(text))
        Fail(QStringLiteral("%1: the %2 text names a web address outside the allowed hosts")
                 .arg(where, language));
}

Entry ReadEntry(const QString& where, const QStringList& cells)
{
    if (cells.size() != 4)
        Fail(QStringLiteral("%1: expected number, name, English and German").arg(where));
    bool ok = false;
    const int number = cells[0].toInt(&ok);
    if (!ok || number < kFirstNumber || number > kLastNumber)
        Fail(QStringLiteral("%1: the number must lie between %2 and %3")
                 .arg(where)
                 .arg(kFirstNumber)
                 .arg(kLastNumber));
    static const QRegularExpression identifier(QStringLiteral("^[A-Z][A-Za-z0-9]*$"));
    if (!identifier.match(cells[1]).hasMatch())
        Fail(QStringLiteral("%1: a name is a capital letter followed by letters and digits").arg(where));
    const Entry entry{number, cells[1], Unescape(cells[2].trimmed()), Unescape(cells[3].trimmed())};
    if (entry.english.isEmpty() || entry.german.isEmpty())
        Fail(QStringLiteral("%1: every text needs its English and German wording").arg(where));
    CheckWording(where, QStringLiteral("English"), entry.english);
    CheckWording(where, QStringLiteral("German"), entry.german);
    if (rules::Placeholders(entry.english) != rules::Placeholders(entry.german))
        Fail(QStringLiteral(
                 "%1: the English and German texts must have the same placeholders in the same order")
                 .arg(where));
    return entry;
}

Table ReadTable(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read %1").arg(path));
    QString content = QString::fromUtf8(file.readAll());
    if (content.startsWith(QChar(0xFEFF))) // a mark left by an editor
        content.remove(0, 1);
    Table table{QFileInfo(path).completeBaseName(), {}, {}};
    int lineNumber = 0;
    for (const QString& raw : content.split(QLatin1Char('\n'))) {
        ++lineNumber;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1String("@namespace "))) {
            static const QRegularExpression space(QStringLiteral("^[a-z_][a-z0-9_]*(::[a-z_][a-z0-9_]*)*$"));
            table.space = line.mid(11).trimmed();
            if (!space.match(table.space).hasMatch())
                Fail(QStringLiteral("%1:%2: not a namespace: %3").arg(path).arg(lineNumber).arg(table.space));
            continue;
        }
        const QString where = QStringLiteral("%1:%2").arg(path).arg(lineNumber);
        table.entries.push_back(ReadEntry(where, raw.split(QLatin1Char('\t'))));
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
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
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
        text += QStringLiteral("%1=%2\r\n").arg(number, 4, 10, QLatin1Char('0')).arg(rules::Escape(wording));
    Save(path, Utf16WithMark(text));
}

void WriteHeader(const QString& folder, const Table& table)
{
    QString text = QStringLiteral("// Made by calvetta_textgen from resources/texts/%1.tsv; do not edit.\n"
                                  "#pragma once\n\nnamespace %2 {\n\nenum class Text : int\n{\n")
                       .arg(table.name, table.space);
    for (const Entry& entry : table.entries)
        text += QStringLiteral("    %1 = %2,\n").arg(entry.name).arg(entry.number);
    text += QStringLiteral("};\n\n// Every text of the table, for checks that walk them all.\n"
                           "inline constexpr Text kAllTexts[] = {\n");
    for (const Entry& entry : table.entries)
        text += QStringLiteral("    Text::%1,\n").arg(entry.name);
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
    std::set<QString> spaces;
    for (const QString& path : tablePaths) {
        tables.push_back(ReadTable(path));
        const Table& table = tables.back();
        if (!spaces.insert(table.space).second)
            Fail(QStringLiteral("%1: another table already uses the namespace %2").arg(path, table.space));
        std::set<QString> names;
        for (const Entry& entry : table.entries) {
            if (!numbers.insert(entry.number).second)
                Fail(QStringLiteral("%1: the number %2 is used twice").arg(path).arg(entry.number));
            if (!names.insert(entry.name).second)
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
