// The command file's keys and the two takes. A command is read and reset under one lock: a command that
// another program writes in between is then either the one taken or still waiting afterwards, never
// overwritten by the reset.
#include "storage/command_file.h"

namespace calvetta::storage {

namespace {

const QString kSection = QStringLiteral("SCT");

// Other programs recognise the file by this first line, and its mark keeps every later write UTF-16LE.
const QString kCommentLine = QStringLiteral("// BRENIK CALVETTA");

// The programs have always read these keys into 260-character buffers, ending in a NUL.
constexpr int kValueChars = 259;

constexpr char kCommand[] = "SCCommand";
constexpr char kServiceStatus[] = "SVCStatus";
constexpr char kSctStatus[] = "SCTStatus";
constexpr char kListLock[] = "SVCListLock";
constexpr char kGuiCommand[] = "SVCGUICommand";
constexpr char kLastError[] = "SCTET";
constexpr char kMessages[] = "SCTMessages";
constexpr char kSent[] = "SCTSent";
constexpr char kErrors[] = "SCTError";
constexpr char kRetry[] = "SCTRetry";
constexpr char kList[] = "SCTList";
constexpr char kSubject[] = "SCTSubject";
constexpr char kVersion[] = "SCTVersion";

// A value that begins with "0" is no command, and neither is a missing key.
bool IsNoCommand(const QString& value)
{
    return value.startsWith(QLatin1Char('0'));
}

} // namespace

CommandFile::CommandFile(const QString& dataFolder)
    : m_profile(dataFolder + QLatin1String(kCommandFileName), Profile::Rewrite::InPlace)
{}

bool CommandFile::Recreate()
{
    return m_profile.Replace({kCommentLine});
}

QString CommandFile::TakeServiceCommand()
{
    return Take(kCommand);
}

bool CommandFile::WriteServiceStatus(const QString& status)
{
    return Write(kServiceStatus, status);
}

bool CommandFile::WriteSctStatus(const QString& status)
{
    return Write(kSctStatus, status);
}

bool CommandFile::WriteListLock(const QString& lock)
{
    return Write(kListLock, lock);
}

bool CommandFile::WriteGuiCommand(const QString& command)
{
    return Write(kGuiCommand, command);
}

bool CommandFile::WriteLastError(const QString& text)
{
    return Write(kLastError, text);
}

// One change for the four keys: the file is written after every recipient of a mailing.
bool CommandFile::WriteProgress(const ServiceProgress& progress)
{
    return m_profile.WriteKeys(kSection, {{QLatin1String(kMessages), QString::number(progress.messages)},
                                          {QLatin1String(kSent), QString::number(progress.sent)},
                                          {QLatin1String(kErrors), QString::number(progress.errors)},
                                          {QLatin1String(kRetry), QString::number(progress.retry)}});
}

bool CommandFile::WriteCurrentJob(const CurrentJob& job)
{
    const bool written = Write(kList, job.list);
    return Write(kSubject, job.subject) && written;
}

bool CommandFile::WriteVersion(const QString& version)
{
    return Write(kVersion, version);
}

bool CommandFile::WriteServiceCommand(const QString& command)
{
    const auto found = m_profile.Exchange(kSection, QLatin1String(kCommand), [&](const QString& waiting) {
        return waiting.isEmpty() || IsNoCommand(waiting) ? std::optional(command) : std::nullopt;
    });
    return found && (found->isEmpty() || IsNoCommand(*found));
}

QString CommandFile::TakeGuiCommand()
{
    return Take(kGuiCommand);
}

QString CommandFile::ReadServiceStatus(const QString& fallback) const
{
    return Read(kServiceStatus, fallback);
}

QString CommandFile::ReadSctStatus(const QString& fallback) const
{
    return Read(kSctStatus, fallback);
}

QString CommandFile::ReadListLock() const
{
    return Read(kListLock, QStringLiteral("0"));
}

QString CommandFile::ReadVersion(const QString& fallback) const
{
    return Read(kVersion, fallback);
}

QString CommandFile::ReadLastError() const
{
    return Read(kLastError, QStringLiteral(" ")).trimmed();
}

CurrentJob CommandFile::ReadCurrentJob() const
{
    return {Read(kList, QStringLiteral(" ")), Read(kSubject, QStringLiteral(" "))};
}

ServiceProgress CommandFile::ReadProgress() const
{
    const auto number = [&](const char* key) { return m_profile.ReadInt(kSection, QLatin1String(key), 0); };
    return {number(kMessages), number(kSent), number(kErrors), number(kRetry)};
}

QString CommandFile::Read(const char* key, const QString& fallback) const
{
    return m_profile.ReadString(kSection, QLatin1String(key), fallback, kValueChars);
}

bool CommandFile::Write(const char* key, const QString& value)
{
    return m_profile.Write(kSection, QLatin1String(key), value);
}

QString CommandFile::Take(const char* key)
{
    // Most ticks find nothing: a plain read then answers without taking the write lock.
    if (IsNoCommand(Read(key, ServiceCommand::None)))
        return {};
    const auto taken = m_profile.Exchange(kSection, QLatin1String(key), [](const QString& waiting) {
        return IsNoCommand(waiting) ? std::nullopt : std::optional(ServiceCommand::None);
    });
    if (!taken || IsNoCommand(*taken))
        return {};
    return taken->left(kValueChars);
}

} // namespace calvetta::storage
