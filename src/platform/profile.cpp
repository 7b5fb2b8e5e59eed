// The INI reader and writer behind every settings file. A file is a list of lines: section headers
// "[name]", keys "name=value", and everything else (comments, blank lines, junk), which is kept as it
// stands and otherwise ignored. Every change rereads the file under an exclusive lock and rewrites it
// whole, so each writer starts from the other writers' latest keys.
#include "platform/profile.h"

#include "platform/text_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

#include <QFile>
#include <QFileInfo>

namespace calvetta {

namespace {

enum class LineKind
{
    Section,
    Key,
    Other,
};

struct IniLine
{
    LineKind kind = LineKind::Other;
    QString name;  // of the section or the key
    QString value; // of a key, trimmed, quotes still on
};

IniLine ParseLine(const QString& line)
{
    const QString text = line.trimmed();
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        return {LineKind::Section, text.mid(1, close < 0 ? -1 : close - 1).trimmed(), {}};
    }
    if (text.startsWith(QLatin1Char(';')))
        return {};
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals <= 0)
        return {};
    return {LineKind::Key, text.left(equals).trimmed(), text.mid(equals + 1).trimmed()};
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString WithoutEnclosingQuotes(const QString& value)
{
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')))
        return value.mid(1, value.size() - 2);
    return value;
}

// The lines of one section: its header, and the body up to the next header or the end.
struct SectionSpan
{
    qsizetype header;
    qsizetype end;
};

// The first section of that name, as a second one of the same name is never read.
std::optional<SectionSpan> FindSection(const QStringList& lines, const QString& section)
{
    for (qsizetype at = 0; at < lines.size(); ++at) {
        const IniLine line = ParseLine(lines[at]);
        if (line.kind != LineKind::Section || !SameName(line.name, section))
            continue;
        qsizetype end = at + 1;
        while (end < lines.size() && ParseLine(lines[end]).kind != LineKind::Section)
            ++end;
        return SectionSpan{at, end};
    }
    return std::nullopt;
}

std::optional<qsizetype> FindKey(const QStringList& lines, SectionSpan span, const QString& key)
{
    for (qsizetype at = span.header + 1; at < span.end; ++at) {
        const IniLine line = ParseLine(lines[at]);
        if (line.kind == LineKind::Key && SameName(line.name, key))
            return at;
    }
    return std::nullopt;
}

// A new key goes after the section's last key, so that the comments and blank lines that lead into
// the next section stay in front of it.
qsizetype PlaceForNewKey(const QStringList& lines, SectionSpan span)
{
    qsizetype place = span.header + 1;
    for (qsizetype at = span.header + 1; at < span.end; ++at)
        if (ParseLine(lines[at]).kind == LineKind::Key)
            place = at + 1;
    return place;
}

// Names that would read back as something else are refused rather than written.
bool IsWritableName(const QString& section, const QString& key)
{
    const auto hasLineBreak = [](const QString& text) {
        return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    };
    if (section.trimmed().isEmpty() || section.contains(QLatin1Char(']')) || hasLineBreak(section))
        return false;
    const QString name = key.trimmed();
    return !name.isEmpty() && !key.contains(QLatin1Char('=')) && !name.startsWith(QLatin1Char('[')) &&
           !name.startsWith(QLatin1Char(';')) && !hasLineBreak(key);
}

// A value is one line of the file, so its line breaks are stored as blanks.
QString OneLine(QString value)
{
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

// The optional sign and the digits at the start, saturated at the ends of int.
int LeadingNumber(const QString& text)
{
    qsizetype at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == QLatin1Char('+') || text[at] == QLatin1Char('-')))
        negative = text[at++] == QLatin1Char('-');
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long magnitude = 0;
    for (; at < text.size() && text[at] >= QLatin1Char('0') && text[at] <= QLatin1Char('9'); ++at)
        magnitude = std::min(limit, magnitude * 10 + (text[at].unicode() - u'0'));
    return static_cast<int>(negative ? -magnitude : magnitude);
}

// An flock held until the end of the scope. It either borrows an open descriptor or owns one of its own.
class FileLock
{
public:
    FileLock(int descriptor, int operation) : m_descriptor(descriptor)
    {
        m_held = descriptor >= 0 && Lock(operation);
    }

    // Opens the lock file, creating it private, and takes an exclusive lock on it. A link in its place is
    // refused: root changes settings files of other users, and must not create or open a file of the
    // link's choosing.
    static FileLock ExclusiveOnLockFile(const QString& path)
    {
        const int descriptor = ::open(QFile::encodeName(path).constData(),
                                      O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
        FileLock lock(descriptor, LOCK_EX);
        lock.m_owned = descriptor >= 0;
        return lock;
    }

    FileLock(FileLock&& other) noexcept
        : m_descriptor(std::exchange(other.m_descriptor, -1)), m_owned(std::exchange(other.m_owned, false)),
          m_held(std::exchange(other.m_held, false))
    {}
    FileLock& operator=(FileLock&&) = delete;

    ~FileLock()
    {
        if (m_held)
            ::flock(m_descriptor, LOCK_UN);
        if (m_owned)
            ::close(m_descriptor);
    }

    bool held() const { return m_held; }

private:
    bool Lock(int operation) const
    {
        int result;
        do
            result = ::flock(m_descriptor, operation);
        while (result != 0 && errno == EINTR);
        return result == 0;
    }

    int m_descriptor = -1;
    bool m_owned = false;
    bool m_held = false;
};

// Readers take a shared lock on the file itself: a file rewritten in place is then never seen half
// written, and a file replaced by renaming is not held up at all.
std::optional<QStringList> ReadLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    const FileLock lock(file.handle(), LOCK_SH);
    return SplitTextLines(DecodeTextFile(file.readAll()));
}

// An edit changes the lines and answers whether it changed anything.
using Edit = std::function<bool(QStringList& lines)>;

enum class WhenMissing
{
    Create,
    LeaveAlone,
};

// The lock sits on a file of its own beside the settings file, because the rename gives the settings
// file a new inode and a lock on the old one would guard nothing.
QString LockFilePath(const QString& path)
{
    const QFileInfo info(path);
    return info.absolutePath() + QLatin1String("/.") + info.fileName() + QLatin1String(".lock");
}

bool ChangeAtomically(const QString& path, WhenMissing whenMissing, const Edit& edit)
{
    if (whenMissing == WhenMissing::LeaveAlone && !QFileInfo::exists(path))
        return true;
    const FileLock lock = FileLock::ExclusiveOnLockFile(LockFilePath(path));
    if (!lock.held())
        return false;
    QStringList lines;
    if (QFileInfo::exists(path)) {
        auto current = ReadTextLines(path);
        if (!current)
            return false;
        lines = std::move(*current);
    }
    if (!edit(lines))
        return true;
    return WriteFileAtomically(path, EncodeTextLines(lines));
}

// The file keeps its inode, so the lock on the file itself guards it. The new text is written over the
// old one and the rest cut off; readers wait on their shared lock meanwhile.
bool ChangeInPlace(const QString& path, WhenMissing whenMissing, const Edit& edit)
{
    QFile file(path);
    QIODevice::OpenMode mode = QIODevice::ReadWrite | QIODevice::Unbuffered;
    if (whenMissing == WhenMissing::LeaveAlone)
        mode |= QIODevice::ExistingOnly;
    if (!file.open(mode, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return whenMissing == WhenMissing::LeaveAlone && !file.exists();
    const FileLock lock(file.handle(), LOCK_EX);
    if (!lock.held())
        return false;
    const QByteArray old = file.readAll();
    QStringList lines = SplitTextLines(DecodeTextFile(old));
    if (!edit(lines))
        return true;
    const QByteArray bytes = EncodeTextLines(lines);
    // Only a shorter text leaves old bytes behind to be cut off.
    return file.seek(0) && file.write(bytes) == bytes.size() &&
           (bytes.size() >= old.size() || file.resize(bytes.size()));
}

bool Change(const QString& path, Profile::Rewrite rewrite, WhenMissing whenMissing, const Edit& edit)
{
    return rewrite == Profile::Rewrite::InPlace ? ChangeInPlace(path, whenMissing, edit)
                                                : ChangeAtomically(path, whenMissing, edit);
}

// The key's value as stored, without its quotes; nullopt when the section or key is missing.
std::optional<QString> ValueIn(const QStringList& lines, const QString& section, const QString& key)
{
    const auto span = FindSection(lines, section);
    if (!span)
        return std::nullopt;
    const auto at = FindKey(lines, *span, key);
    if (!at)
        return std::nullopt;
    return WithoutEnclosingQuotes(ParseLine(lines[*at]).value);
}

std::optional<QString> FindValue(const QString& path, const QString& section, const QString& key)
{
    const auto lines = ReadLines(path);
    return lines ? ValueIn(*lines, section, key) : std::nullopt;
}

// Sets the key in the lines; false when it already held that value.
bool SetKey(QStringList& lines, const QString& section, const QString& key, const QString& value)
{
    const QString stored = OneLine(value);
    const auto span = FindSection(lines, section);
    if (!span) {
        lines << QLatin1Char('[') + section + QLatin1Char(']') << key + QLatin1Char('=') + stored;
        return true;
    }
    if (const auto at = FindKey(lines, *span, key)) {
        // The key keeps the spelling that the file gave it.
        const QString line = ParseLine(lines[*at]).name + QLatin1Char('=') + stored;
        if (lines[*at] == line)
            return false;
        lines[*at] = line;
        return true;
    }
    lines.insert(PlaceForNewKey(lines, *span), key + QLatin1Char('=') + stored);
    return true;
}

} // namespace

Profile::Profile(QString path, Rewrite rewrite) : m_path(std::move(path)), m_rewrite(rewrite)
{}

QString Profile::ReadString(const QString& section, const QString& key, const QString& fallback,
                            int maxChars) const
{
    return FindValue(m_path, section, key).value_or(fallback).left(std::max(maxChars, 0));
}

int Profile::ReadInt(const QString& section, const QString& key, int fallback) const
{
    const auto value = FindValue(m_path, section, key);
    // An empty value counts as missing, as the programs have always read it.
    if (!value || value->isEmpty())
        return fallback;
    return LeadingNumber(*value);
}

bool Profile::Write(const QString& section, const QString& key, const QString& value)
{
    if (!IsWritableName(section, key))
        return false;
    return Change(m_path, m_rewrite, WhenMissing::Create,
                  [&](QStringList& lines) { return SetKey(lines, section, key, value); });
}

bool Profile::WriteKeys(const QString& section, const KeyValues& keys)
{
    for (const auto& [key, value] : keys)
        if (!IsWritableName(section, key))
            return false;
    return Change(m_path, m_rewrite, WhenMissing::Create, [&](QStringList& lines) {
        bool changed = false;
        for (const auto& [key, value] : keys)
            changed = SetKey(lines, section, key, value) || changed;
        return changed;
    });
}

std::optional<QString> Profile::Exchange(const QString& section, const QString& key, const Exchanger& change)
{
    if (!IsWritableName(section, key))
        return std::nullopt;
    QString found;
    const bool changed = Change(m_path, m_rewrite, WhenMissing::Create, [&](QStringList& lines) {
        found = ValueIn(lines, section, key).value_or(QString());
        const auto replacement = change(found);
        return replacement && SetKey(lines, section, key, *replacement);
    });
    return changed ? std::optional(found) : std::nullopt;
}

bool Profile::Replace(const QStringList& lines)
{
    return Change(m_path, m_rewrite, WhenMissing::Create, [&](QStringList& current) {
        current = lines;
        return true;
    });
}

bool Profile::WriteInt(const QString& section, const QString& key, int value)
{
    return Write(section, key, QString::number(value));
}

bool Profile::RemoveKey(const QString& section, const QString& key)
{
    return Change(m_path, m_rewrite, WhenMissing::LeaveAlone, [&](QStringList& lines) {
        const auto span = FindSection(lines, section);
        const auto at = span ? FindKey(lines, *span, key) : std::nullopt;
        if (!at)
            return false;
        lines.removeAt(*at);
        return true;
    });
}

bool Profile::RemoveSection(const QString& section)
{
    return Change(m_path, m_rewrite, WhenMissing::LeaveAlone, [&](QStringList& lines) {
        const auto span = FindSection(lines, section);
        if (!span)
            return false;
        lines.remove(span->header, span->end - span->header);
        return true;
    });
}

std::optional<QStringList> Profile::SectionKeys(const QString& section) const
{
    const auto lines = ReadLines(m_path);
    if (!lines)
        return std::nullopt;
    const auto span = FindSection(*lines, section);
    if (!span)
        return std::nullopt;
    QStringList keys;
    for (qsizetype at = span->header + 1; at < span->end; ++at) {
        const IniLine line = ParseLine((*lines)[at]);
        if (line.kind == LineKind::Key)
            keys << line.name + QLatin1Char('=') + WithoutEnclosingQuotes(line.value);
    }
    return keys;
}

} // namespace calvetta
