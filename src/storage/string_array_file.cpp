// The string-array files: the blacklist and the spool files, one entry a line, read whole.
#include "storage/string_array_file.h"

#include "platform/text_file.h"

#include <algorithm>
#include <vector>

#include <QDir>
#include <QFile>

namespace calvetta::storage {

namespace {

// A line holding "//" is a comment; in the blacklist that also drops any web address written there.
constexpr QLatin1String kCommentMark("//");

bool IsLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

} // namespace

bool CStringArrayFile::Load(const QString& path, AfterLoad afterLoad)
{
    m_cleared = true;
    SetEntries({});
    const auto lines = ReadTextLines(path);
    if (!lines)
        return false;
    QStringList entries;
    for (const QString& line : *lines) {
        QString entry = line.trimmed();
        if (!entry.isEmpty() && !entry.contains(kCommentMark))
            entries << std::move(entry);
    }
    SetEntries(std::move(entries));
    if (afterLoad == AfterLoad::Delete && !QFile::remove(path))
        m_cleared = false;
    return true;
}

bool CStringArrayFile::Save(const QString& path) const
{
    QStringList lines;
    for (const QString& entry : m_entries)
        if (QString line = entry.trimmed(); !line.isEmpty())
            lines << std::move(line);
    return WriteTextLines(path, lines);
}

bool CStringArrayFile::AppendLine(const QString& path, const QString& text)
{
    // A line break inside would turn one spool entry into several, one of them chosen by whoever
    // wrote the mail.
    if (std::any_of(text.begin(), text.end(), IsLineBreak))
        return false;
    return AppendTextLine(path, text);
}

bool CStringArrayFile::MatchesAny(const QString& text) const
{
    if (text.isEmpty())
        return false;
    if (m_matcherStale) {
        m_matcher = PhraseAutomaton<char16_t>(std::vector<QStringView>(m_entries.begin(), m_entries.end()));
        m_matcherStale = false;
    }
    return m_matcher.ContainsAny(text);
}

void CStringArrayFile::MakeLower()
{
    for (QString& entry : m_entries)
        entry = entry.toLower();
    m_matcherStale = true;
}

void CStringArrayFile::SetEntries(QStringList entries)
{
    m_entries = std::move(entries);
    m_matcherStale = true;
}

void CStringArrayFile::Append(const QString& entry)
{
    m_entries << entry;
    m_matcherStale = true;
}

CStringArrayFile LoadBlacklist(const QString& dataFolder)
{
    CStringArrayFile blacklist;
    // Without a data folder there is no blacklist, rather than one found in whatever folder is current.
    if (dataFolder.isEmpty())
        return blacklist;
    blacklist.Load(QDir(dataFolder).filePath(QLatin1String(kBlacklistFile)),
                   CStringArrayFile::AfterLoad::Keep);
    blacklist.MakeLower();
    return blacklist;
}

} // namespace calvetta::storage
