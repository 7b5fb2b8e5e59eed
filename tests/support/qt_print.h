// Lets GoogleTest print Qt's text types readably in a failure message, not as byte dumps.
#pragma once

#include <optional>
#include <ostream>

#include <QByteArray>
#include <QString>
#include <QStringList>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& lines, std::ostream* out)
{
    *out << '{';
    for (qsizetype i = 0; i < lines.size(); ++i) {
        *out << (i ? ", " : "");
        PrintTo(lines[i], out);
    }
    *out << '}';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << "bytes " << bytes.toHex(' ').toStdString();
}
