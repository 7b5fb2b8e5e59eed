#include "gui/settings/options_values.h"

#include "platform/text_file.h"
#include "storage/string_array_file.h"

#include <QFile>
#include <QFileInfo>

namespace calvetta::gui {

namespace {

struct SpecialMailer
{
    const char* stored;
    Text entry;
};
constexpr SpecialMailer kSpecialMailers[] = {
    {"none", Text::MailerNone},
    {"random", Text::MailerRandom},
    {"listname", Text::MailerListName},
    {"friendlyname", Text::MailerFriendlyName},
};

// The service skips every line holding "//", so the header explains the file without being read as
// an entry.
const char* const kBlacklistHeader[] = {
    "// TAVO BLACKLIST9.TXT FILE",
    "//",
    "// Syntax: (ONE EMAIL PER LINE)",
    "// someone@example.com to exclude a single Email",
    "// @example.net to exclude a Domain",
    "// unwanted to exclude a String inside the Email",
    "//",
};

} // namespace

int CorrectedInterval(int minutes)
{
    if (minutes != 0 && (minutes < kShortestInterval || minutes > kLongestInterval))
        return kDefaultInterval;
    return minutes;
}

QStringList MailerEntries(const storage::LanguageTexts& texts)
{
    QStringList entries{kProductMailerEntry};
    for (const SpecialMailer& mailer : kSpecialMailers)
        entries << texts[mailer.entry];
    return entries;
}

QString MailerEntryFor(const QString& stored, const storage::LanguageTexts& texts)
{
    for (const SpecialMailer& mailer : kSpecialMailers)
        if (stored == QLatin1String(mailer.stored))
            return texts[mailer.entry];
    return stored;
}

QString StoredMailer(const QString& shown, const storage::LanguageTexts& texts)
{
    for (const SpecialMailer& mailer : kSpecialMailers)
        if (shown == texts[mailer.entry])
            return QLatin1String(mailer.stored);
    return shown;
}

const std::array<ReturnedKind, kReturnedKindCount>& ReturnedKinds()
{
    using S = storage::ProgramSettings;
    static const std::array<ReturnedKind, kReturnedKindCount> kinds = {{
        {Text::FilterBox, "filterBox", &S::filterReturned},
        {Text::HardBounceBox, "hardBounceBox", &S::hardBounce},
        {Text::SoftBounceBox, "softBounceBox", &S::softBounce},
        {Text::GeneralBounceBox, "generalBounceBox", &S::generalBounce},
        {Text::MailBlockBox, "mailBlockBox", &S::mailBlock},
        {Text::AutoReplyBox, "autoReplyBox", &S::autoReply},
        {Text::TransientBox, "transientBox", &S::transient},
        {Text::ChallengeBox, "challengeBox", &S::challenge},
    }};
    return kinds;
}

OptionsValues ShownOptions(const storage::ProgramSettings& settings, const storage::LanguageTexts& texts)
{
    OptionsValues values;
    values.interval = settings.interval;
    values.retry = settings.retry;
    values.heloHostName = settings.heloHostName;
    values.messageId = settings.messageId;
    values.mailerEntry = MailerEntryFor(settings.mailer, texts);
    values.messagesPerConnection = settings.messagesPerConnection;
    values.maxPop = settings.maxPop;
    // The two main switches are on only as "1"; the kinds are on whatever they hold.
    values.detect = settings.detectReturned == QLatin1String("1");
    values.remove = settings.removeReturned == QLatin1String("1");
    for (std::size_t i = 0; i < ReturnedKinds().size(); ++i)
        values.kinds[i] = !(settings.*ReturnedKinds()[i].setting).isEmpty();
    values.archive = settings.archive == 1;
    return values;
}

void TakeOptions(const OptionsValues& values, storage::ProgramSettings& settings,
                 const storage::LanguageTexts& texts)
{
    const QString on = QStringLiteral("1");
    settings.interval = CorrectedInterval(values.interval);
    settings.retry = values.retry;
    settings.heloHostName = values.heloHostName;
    settings.mailer = StoredMailer(values.mailerEntry, texts);
    settings.messageId = values.messageId.trimmed();
    settings.messagesPerConnection = values.messagesPerConnection;
    settings.maxPop = values.maxPop;
    settings.removeReturned = values.remove ? on : QStringLiteral("0");
    settings.detectReturned = values.detect ? on : QStringLiteral("0");
    for (std::size_t i = 0; i < ReturnedKinds().size(); ++i)
        settings.*ReturnedKinds()[i].setting = values.kinds[i] ? on : QString();
    settings.archive = values.archive ? 1 : 0;
}

QString BlacklistPath(const QString& dataFolder)
{
    return dataFolder + QLatin1String(storage::kBlacklistFile);
}

bool CreateBlacklistFile(const QString& path)
{
    QString header;
    for (const char* line : kBlacklistHeader)
        header += QLatin1String(line) + QLatin1Char('\n');
    // Exclusive creation: a file that appeared meanwhile is left as it is.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return QFileInfo::exists(path);
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = EncodeTextFile(header);
    return file.write(bytes) == bytes.size();
}

} // namespace calvetta::gui
