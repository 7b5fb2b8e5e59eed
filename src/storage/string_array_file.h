// Small lists kept as text files, one entry a line: the blacklist and the spool files of the lists.
#pragma once

#include "platform/phrase_automaton.h"

#include <QString>
#include <QStringList>

namespace calvetta::storage {

class CStringArrayFile
{
public:
    enum class AfterLoad
    {
        Keep,
        Delete, // a spool file is worked off once read
    };

    // Replaces the entries with the file's lines, trimmed, skipping empty lines and any line that holds
    // "//". Then deletes the file when asked; cleared() is false when that failed. False when the file
    // cannot be read (the entries are then empty).
    bool Load(const QString& path, AfterLoad afterLoad);

    // Replaces the file with the entries, trimmed, empty ones left out. A crash leaves the old file
    // or the new one, never a part.
    bool Save(const QString& path) const;

    // Appends one line to the file without reading it, creating it when missing. False when the file
    // cannot be written, or when the text holds a line break and so cannot be one line.
    static bool AppendLine(const QString& path, const QString& text);

    // True when the text is not empty and holds at least one entry (exact case).
    bool MatchesAny(const QString& text) const;

    void MakeLower();

    bool cleared() const { return m_cleared; }
    const QStringList& entries() const { return m_entries; }
    void SetEntries(QStringList entries);
    void Append(const QString& entry);

private:
    QStringList m_entries;
    bool m_cleared = true;
    mutable PhraseAutomaton<char16_t> m_matcher;
    mutable bool m_matcherStale = true;
};

// The blacklist of the data folder, loaded and lower-cased; empty when there is no file or no folder.
CStringArrayFile LoadBlacklist(const QString& dataFolder);

inline constexpr char kBlacklistFile[] = "blacklist9.txt";

} // namespace calvetta::storage
