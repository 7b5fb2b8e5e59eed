// libcsv does the quoting; it is fed one physical line at a time, so that every record knows the line
// on which it began, also when a quoted value runs over several lines.
#include "members/csv_table.h"

#include <csv.h>

#include <QStringDecoder>

namespace calvetta::members {

namespace {

constexpr int kRowNotBegun = 0; // libcsv's parser state between records
constexpr char kBom[] = "\xEF\xBB\xBF";

struct Collector
{
    std::vector<CsvRecord> records;
    CsvRecord current;
    int line = 0;      // the physical line being fed
    int candidate = 0; // the line on which the next record begins, once it does
    bool started = false;
};

void OnField(void* bytes, std::size_t length, void* data)
{
    auto& collector = *static_cast<Collector*>(data);
    if (!collector.started) {
        collector.started = true;
        collector.current.line = collector.candidate;
    }
    collector.current.fields << QString::fromUtf8(static_cast<const char*>(bytes),
                                                  static_cast<qsizetype>(length));
}

void OnRecordEnd(int, void* data)
{
    auto& collector = *static_cast<Collector*>(data);
    if (!collector.started) // libcsv ends an empty record only in modes not used here
        return;
    collector.records.push_back(std::move(collector.current));
    collector.current = {};
    collector.started = false;
}

// Semicolons when the first line holds more of them than commas, as spreadsheets write in some languages.
unsigned char Separator(const QByteArray& text)
{
    const QByteArray first = text.left(text.indexOf('\n'));
    return first.count(';') > first.count(',') ? ';' : ',';
}

} // namespace

std::variant<std::vector<CsvRecord>, CsvError> ReadCsv(const QByteArray& bytes)
{
    const QByteArray text = bytes.startsWith(kBom) ? bytes.mid(3) : bytes;
    {
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString decoded = decoder(text);
        if (decoder.hasError()) {
            const qsizetype bad = decoded.indexOf(QChar::ReplacementCharacter);
            return CsvError{CsvFault::NotUtf8,
                            static_cast<int>(decoded.left(bad).count(QLatin1Char('\n'))) + 1};
        }
    }

    csv_parser parser;
    csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI);
    csv_set_delim(&parser, Separator(text));
    Collector collector;
    qsizetype start = 0;
    bool failed = false;
    while (start < text.size() && !failed) {
        const qsizetype end = text.indexOf('\n', start);
        const qsizetype stop = end < 0 ? text.size() : end + 1;
        ++collector.line;
        if (parser.pstate == kRowNotBegun && !collector.started)
            collector.candidate = collector.line;
        const auto length = static_cast<std::size_t>(stop - start);
        failed =
            csv_parse(&parser, text.constData() + start, length, OnField, OnRecordEnd, &collector) != length;
        start = stop;
    }
    if (!failed)
        failed = csv_fini(&parser, OnField, OnRecordEnd, &collector) != 0;
    csv_free(&parser);
    if (failed)
        return CsvError{CsvFault::Malformed, collector.line};
    return std::move(collector.records);
}

QByteArray CsvLine(const QStringList& fields)
{
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        const QByteArray value = fields[i].toUtf8();
        const bool quoted = value.contains(',') || value.contains(';') || value.contains('"') ||
                            value.contains('\n') || value.contains('\r') || value.startsWith(' ') ||
                            value.endsWith(' ') || value.contains('\t');
        if (!quoted) {
            line += value;
            continue;
        }
        line += '"';
        line += QByteArray(value).replace("\"", "\"\"");
        line += '"';
    }
    line += "\r\n";
    return line;
}

} // namespace calvetta::members
