// Connect strings as the settings store them: "KEY=value;KEY={value};...". The system's own files use
// DRIVER={SQLite3};DSN='';DBQ=<path>; anything else goes to an ODBC driver as it stands.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QString>

namespace calvetta::db {

class ConnectString
{
public:
    static ConnectString Parse(const QString& text);

    // The value of a key, found without regard to case, with braces or quotes removed.
    std::optional<QString> Value(const QString& key) const;

    // True for the embedded database: DRIVER is SQLite3 (any case, braces or not).
    bool IsEmbedded() const;

    // The database file of the embedded database (DBQ).
    QString DatabaseFile() const;

    const QString& text() const { return m_text; }

private:
    QString m_text;
    std::vector<std::pair<QString, QString>> m_pairs;
};

// "DRIVER={<driver>};DSN='';DBQ=<file>", the connect string of a database file; a path that holds a
// semicolon or a brace is written in braces, so that it reads back whole and adds no key.
QString FileConnectString(const QString& driver, const QString& file);

// The connect string of the embedded database in `file`.
QString EmbeddedConnectString(const QString& file);

// The driver name that the system's own database files answer to.
inline constexpr char kEmbeddedDriver[] = "SQLite3";

// Where the value of a PWD or PASSWORD key stands: `start` to `end` is what a mask hides (a braced value
// with its braces, an unbraced one with the parts after it that hold no "="), and `valueStart` to
// `valueEnd` the value as Parse and the drivers read it: inside the braces of a braced one ("}}" left as
// written), an unbraced one trimmed and up to its first semicolon.
struct PasswordSpan
{
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype valueStart = 0;
    qsizetype valueEnd = 0;
    bool braced = false;
};

// Every password value of the text, in their order.
std::vector<PasswordSpan> PasswordSpans(const QString& connectString);

// The text with the value of every PWD or PASSWORD key replaced by "***": the only form in which a
// connect string is ever logged or shown.
QString MaskPassword(const QString& connectString);

} // namespace calvetta::db
