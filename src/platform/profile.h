// INI profiles as every program of the system reads and writes them: UTF-16LE with its mark,
// sections and keys found without regard to case, comments and unknown keys kept. Every call reads
// the file afresh, and every change happens under an exclusive lock, so two programs writing one file
// lose none of each other's keys.
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include <QString>
#include <QStringList>

namespace calvetta {

class Profile
{
public:
    enum class Rewrite
    {
        // The file is replaced through a temporary file: a crash leaves the old file or the new one.
        Atomically,
        // The file is rewritten in place under its lock. Only for the command file, which is written
        // once a recipient and must stay cheap.
        InPlace,
    };

    // Every program must open a given file with the same rewrite: the two lock different files.
    explicit Profile(QString path, Rewrite rewrite = Rewrite::Atomically);

    const QString& path() const { return m_path; }

    // The value, trimmed and without enclosing quotes, cut to maxChars; the default when the file,
    // the section or the key is missing.
    QString ReadString(const QString& section, const QString& key, const QString& fallback = {},
                       int maxChars = 16000) const;

    // The number at the start of the value (optional sign, then digits); 0 for a value that does not
    // start with one, the default when the key is missing or its value empty.
    int ReadInt(const QString& section, const QString& key, int fallback) const;

    // Sets the key, adding the section at the end and the key at the end of its section when missing.
    // Creates the file (and no folder) when missing. Line breaks in the value are stored as blanks.
    // False when it cannot be written or the names would not read back (empty, "=" in a key, "]" in a
    // section).
    bool Write(const QString& section, const QString& key, const QString& value);
    bool WriteInt(const QString& section, const QString& key, int value);
    // Sets several keys of one section in one change, as Write sets one: a reader sees all of them
    // changed or none.
    using KeyValues = QList<std::pair<QString, QString>>;
    bool WriteKeys(const QString& section, const KeyValues& keys);

    // Reads the key and sets it in one step under the file's lock, so that no other program's change
    // falls between the two: what is taken is taken once. `change` is given the value found (empty
    // when the key is missing) and returns the new value, or nullopt to leave the file as it is. The
    // value found; nullopt when the file could not be read or written.
    using Exchanger = std::function<std::optional<QString>(const QString& found)>;
    std::optional<QString> Exchange(const QString& section, const QString& key, const Exchanger& change);

    // Replaces the whole file with these lines (comments, as a rule) under the same lock as every
    // change, so that a reader sees the old file or the new one. Creates the file (and no folder).
    bool Replace(const QStringList& lines);

    bool RemoveKey(const QString& section, const QString& key);
    bool RemoveSection(const QString& section);

    // Every key of a section in file order, as "key=value" pairs.
    std::optional<QStringList> SectionKeys(const QString& section) const;

    // Writes go straight to the file, so there is no cache to flush; kept because the stored formats'
    // writers flush after a batch of keys and callers should not have to know that it is free.
    void Flush() {}

private:
    QString m_path;
    Rewrite m_rewrite;
};

} // namespace calvetta
