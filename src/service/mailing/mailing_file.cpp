// Reading a mailing's file send/<TASKID>.eml into the parts that every recipient's message reuses.
#include "service/mailing/job_message.h"

#include <QFile>

namespace calvetta::service {

namespace {

constexpr char kCrLf[] = "\r\n";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A line that is empty but for blanks ends the header, as a hand-edited file may carry them.
bool EndsHeader(QByteArrayView line)
{
    for (const char c : line)
        if (!IsBlank(c))
            return false;
    return true;
}

// The field name of a line that starts a field, upper-cased; empty for a folded continuation line and
// for a line without a colon.
QByteArray FieldNameOf(QByteArrayView line)
{
    if (line.isEmpty() || IsBlank(line.front()))
        return {};
    const qsizetype colon = line.indexOf(':');
    return colon <= 0 ? QByteArray() : line.first(colon).trimmed().toByteArray().toUpper();
}

bool IsMimeField(const QByteArray& upperName)
{
    return upperName == "MIME-VERSION" || upperName.startsWith("CONTENT-");
}

} // namespace

MailingMessage ParseMailingFile(const QByteArray& bytes)
{
    MailingMessage message;
    message.body.reserve(bytes.size() + 2);
    bool inHeader = true;
    bool keepingField = false; // the field whose lines are being read is a MIME field
    qsizetype start = 0;
    for (qsizetype newline = bytes.indexOf('\n'); newline >= 0; newline = bytes.indexOf('\n', start)) {
        // CR LF and LF alike end a line; any other CR is part of the line.
        const qsizetype lineEnd = (newline > start && bytes[newline - 1] == '\r') ? newline - 1 : newline;
        const QByteArrayView line(bytes.constData() + start, lineEnd - start);
        start = newline + 1;

        if (!inHeader) {
            message.body.append(line.data(), line.size()).append(kCrLf);
            continue;
        }
        if (EndsHeader(line)) {
            inHeader = false;
            continue;
        }
        if (line.toByteArray().toUpper().contains("LIST-UNSUBSCRIBE:"))
            message.unsubscribe = true;
        // A continuation line belongs to the field before it; any other line without a name ends it.
        if (!IsBlank(line.front()))
            keepingField = IsMimeField(FieldNameOf(line));
        if (keepingField)
            message.mimeHeader.append(line.data(), line.size()).append(kCrLf);
    }
    // What follows the last line end belongs to the body, even in a file without an empty line: a file
    // that ends with a line end gives an empty last line.
    message.body.append(bytes.constData() + start, bytes.size() - start).append(kCrLf);
    return message;
}

std::optional<MailingMessage> ReadMailingFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ParseMailingFile(file.readAll());
}

} // namespace calvetta::service
