// The main program's settings in local9.brenik and config9.brenik. Each shared key is named once in
// the tables below, which both loading and saving walk.
#include "storage/program_settings.h"

#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/text_file.h"
#include "storage/stored_connect_string.h"

#include <span>

#include <QFile>

namespace calvetta::storage {

namespace {

const QString kTavo = QStringLiteral("TAVO");
const QString kAutoUpdateKey = QStringLiteral("AUTOUPDATE");
const QString kReturned = QStringLiteral("RETURNED");
const QString kTimer = QStringLiteral("TIMER");
const QString kColumns = QStringLiteral("COLS");

// A stored width too narrow to show its column is taken as a slip and replaced.
constexpr int kWidthOfNarrowColumn = 100;
constexpr int kNarrowestColumn = 20;

// Other programs recognise the shared file by this first line.
const QString kSharedFileComment = QStringLiteral("// BRENIK CALVETTA\r\n");

struct TextSetting
{
    const QString& section;
    const char* key;
    QString ProgramSettings::*member;
};

// In the order in which they are written, so that a new file lists them as it always has: the mail
// settings, the patterns of returned mail, then what is done with it.
const TextSetting kMailTexts[] = {
    {kTavo, "HELOHOSTNAME", &ProgramSettings::heloHostName},
    {kTavo, "MESSAGEID", &ProgramSettings::messageId},
    {kTavo, "XMAILER", &ProgramSettings::mailer},
};

const TextSetting kReturnedTexts[] = {
    {kReturned, "FILTER", &ProgramSettings::filterReturned},
    {kReturned, "HARDBOUNCE", &ProgramSettings::hardBounce},
    {kReturned, "SOFTBOUNCE", &ProgramSettings::softBounce},
    {kReturned, "GENBOUNCE", &ProgramSettings::generalBounce},
    {kReturned, "MAILBLOCK", &ProgramSettings::mailBlock},
    {kReturned, "AUTOREPLY", &ProgramSettings::autoReply},
    {kReturned, "TRANSIENT", &ProgramSettings::transient},
    {kReturned, "CHALLENGE", &ProgramSettings::challenge},
    {kReturned, "REMOVE", &ProgramSettings::removeReturned},
    {kReturned, "DETECT", &ProgramSettings::detectReturned},
};

struct NumberSetting
{
    const QString& section;
    const char* key;
    int ProgramSettings::*member;
};

const NumberSetting kSharedNumbers[] = {
    {kTimer, "INTERVAL", &ProgramSettings::interval},
    {kTavo, "RETRY", &ProgramSettings::retry},
    {kTavo, "EXTMAXCON", &ProgramSettings::messagesPerConnection},
    {kTavo, "MAXPOP", &ProgramSettings::maxPop},
    {kTavo, "ARCHIVE", &ProgramSettings::archive},
};

// The patterns of returned mail, FROM0 ... FROM19 and SUBJECT0 ... SUBJECT19.
struct PatternList
{
    const char* keyPrefix;
    std::array<QString, kReturnedPatternCount> ProgramSettings::*member;
    std::vector<const char*> fallbacks;
};

const PatternList kReturnedPatterns[] = {
    {"FROM",
     &ProgramSettings::returnedFrom,
     {"MAIL DELIVERY", "MAILER-DAEMON", "ADMINISTRATOR", "POSTMASTER", "EXCHANGE"}},
    {"SUBJECT",
     &ProgramSettings::returnedSubject,
     {"RETURNED MAIL", "USER UNKNOWN", "FAILURE DELIVERY", "DELIVERY STATUS", "FAILURE NOTICE",
      "UNDELIVERED MAIL", "MAIL DELIVERY", "UNDELIVERABLE", "MAIL SYSTEM ERROR"}},
};

QString PatternKey(const PatternList& patterns, std::size_t index)
{
    return QLatin1String(patterns.keyPrefix) + QString::number(index);
}

QString SharedSettingsPathOf(const QString& dataFolder)
{
    return dataFolder.isEmpty() ? QString() : dataFolder + QLatin1String(kSharedSettingsFile);
}

} // namespace

// An existing file is left as it is, whatever it holds: opening for exclusive creation can never
// truncate one.
void CreateSharedSettingsFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(EncodeTextFile(kSharedFileComment));
}

const std::array<ColumnWidth, 28>& ColumnWidths()
{
    static const std::array<ColumnWidth, 28> widths = {{
        {"D1", 200, kNarrowestColumn},
        {"D2", 300, kNarrowestColumn},
        {"D3", 260, kNarrowestColumn},
        {"L1", 200, kNarrowestColumn},
        {"L2", 300, kNarrowestColumn},
        {"L3", 180, kNarrowestColumn},
        {"L4", 80, kNarrowestColumn},
        {"T1", 190, kNarrowestColumn},
        {"T2", 150, kNarrowestColumn},
        {"T3", 150, kNarrowestColumn},
        {"T4", 120, kNarrowestColumn},
        {"T5", 150, kNarrowestColumn},
        {"R1", 200, kNarrowestColumn},
        {"R2", 150, kNarrowestColumn},
        {"R3", 150, kNarrowestColumn},
        {"R4", 120, kNarrowestColumn},
        {"R5", 140, kNarrowestColumn},
        {"C1", 200, kNarrowestColumn},
        {"C2", 200, 50},
        {"C3", 200, kNarrowestColumn},
        {"C4", 160, kNarrowestColumn},
        {"S1", 100, kNarrowestColumn},
        {"S2", 200, kNarrowestColumn},
        {"S3", 120, kNarrowestColumn},
        {"S4", 85, kNarrowestColumn},
        {"S5", 85, kNarrowestColumn},
        {"S6", 85, kNarrowestColumn},
        {"S7", 85, kNarrowestColumn},
    }};
    return widths;
}

ProgramSettings::ProgramSettings(QString localSettingsPath)
    : localSettingsPath(std::move(localSettingsPath)), programFolder(ProgramFolder())
{
    for (std::size_t i = 0; i < columnWidths.size(); ++i)
        columnWidths[i] = ColumnWidths()[i].fallback;
    for (const PatternList& patterns : kReturnedPatterns)
        for (std::size_t i = 0; i < patterns.fallbacks.size(); ++i)
            (this->*patterns.member)[i] = QLatin1String(patterns.fallbacks[i]);
}

bool ProgramSettings::LoadConfig()
{
    const Profile local(localSettingsPath);
    dataFolder = WithTrailingSlash(local.ReadString(kTavo, QStringLiteral("DATADIR")));
    sharedSettingsPath = SharedSettingsPathOf(dataFolder);
    databaseLink = ReadDatabaseLink(localSettingsPath);
    clientMode = local.ReadInt(kTavo, QStringLiteral("CLIENTMODE"), 0) != 0;
    language = local.ReadString(kTavo, QStringLiteral("LANG"), QStringLiteral("english.txt"));
    updateHost = local.ReadString(kTavo, QStringLiteral("UPDATEHOST"));

    // Without a data folder there is no shared file, and its settings keep their defaults.
    const ProgramSettings defaults(localSettingsPath);
    const Profile shared(sharedSettingsPath);
    const bool hasShared = !sharedSettingsPath.isEmpty();
    const auto readText = [&](const QString& section, const QString& key, const QString& fallback) {
        return hasShared ? shared.ReadString(section, key, fallback) : fallback;
    };
    const auto readNumber = [&](const QString& section, const QString& key, int fallback) {
        return hasShared ? shared.ReadInt(section, key, fallback) : fallback;
    };

    autoUpdate = readText(kTavo, kAutoUpdateKey, QStringLiteral("1")).startsWith(QLatin1Char('1'));
    const auto readTexts = [&](std::span<const TextSetting> texts) {
        for (const TextSetting& setting : texts)
            this->*setting.member =
                readText(setting.section, QLatin1String(setting.key), defaults.*setting.member);
    };
    readTexts(kMailTexts);
    readTexts(kReturnedTexts);
    for (const PatternList& patterns : kReturnedPatterns)
        for (std::size_t i = 0; i < (this->*patterns.member).size(); ++i)
            (this->*patterns.member)[i] =
                readText(kReturned, PatternKey(patterns, i), (defaults.*patterns.member)[i]);
    for (const NumberSetting& setting : kSharedNumbers)
        this->*setting.member =
            readNumber(setting.section, QLatin1String(setting.key), defaults.*setting.member);

    for (std::size_t i = 0; i < columnWidths.size(); ++i) {
        const ColumnWidth& column = ColumnWidths()[i];
        const int width = local.ReadInt(kColumns, QLatin1String(column.key), column.fallback);
        columnWidths[i] = width < column.minimum ? kWidthOfNarrowColumn : width;
    }
    return true;
}

bool ProgramSettings::SaveAutoUpdate() const
{
    if (sharedSettingsPath.isEmpty())
        return false;
    CreateSharedSettingsFile(sharedSettingsPath);
    return Profile(sharedSettingsPath)
        .Write(kTavo, kAutoUpdateKey, autoUpdate ? QStringLiteral("1") : QStringLiteral("0"));
}

bool ProgramSettings::SaveConfig(QStringList* failedFiles)
{
    dataFolder = WithTrailingSlash(dataFolder);
    sharedSettingsPath = SharedSettingsPathOf(dataFolder);
    if (!sharedSettingsPath.isEmpty())
        CreateSharedSettingsFile(sharedSettingsPath);

    // Every write is attempted even after one failed, so that as much as possible is kept; the caller
    // learns which file lost something.
    bool localWritten = true;
    Profile local(localSettingsPath);
    localWritten &= local.Write(kTavo, QStringLiteral("DATADIR"), dataFolder);
    localWritten &= local.Write(kTavo, QStringLiteral("APPDIR"), programFolder);
    localWritten &= WriteDatabaseLink(localSettingsPath, databaseLink);

    QStringList failed;
    if (!sharedSettingsPath.isEmpty()) {
        bool sharedWritten = true;
        Profile shared(sharedSettingsPath);
        const auto writeTexts = [&](std::span<const TextSetting> texts) {
            for (const TextSetting& setting : texts)
                sharedWritten &=
                    shared.Write(setting.section, QLatin1String(setting.key), this->*setting.member);
        };
        writeTexts(kMailTexts);
        for (const PatternList& patterns : kReturnedPatterns)
            for (std::size_t i = 0; i < (this->*patterns.member).size(); ++i)
                sharedWritten &=
                    shared.Write(kReturned, PatternKey(patterns, i), (this->*patterns.member)[i]);
        writeTexts(kReturnedTexts);
        for (const NumberSetting& setting : kSharedNumbers)
            sharedWritten &=
                shared.WriteInt(setting.section, QLatin1String(setting.key), this->*setting.member);
        shared.Flush();
        if (!sharedWritten)
            failed << sharedSettingsPath;
    }

    for (std::size_t i = 0; i < columnWidths.size(); ++i)
        localWritten &= local.WriteInt(kColumns, QLatin1String(ColumnWidths()[i].key), columnWidths[i]);
    local.Flush();
    if (!localWritten)
        failed.prepend(localSettingsPath);
    if (failedFiles)
        *failedFiles = failed;
    return failed.isEmpty();
}

} // namespace calvetta::storage
