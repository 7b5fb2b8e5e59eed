// The RETURNED keys are read by name from one table, so that the list of switches is written once.
#include "service/mailbox/mailbox_settings.h"

#include "platform/profile.h"

namespace calvetta::service {
namespace {

constexpr int kSettingChars = 1024;
const QString kTavo = QStringLiteral("TAVO");
const QString kReturned = QStringLiteral("RETURNED");

struct Switch
{
    const char* key;
    QString ReturnedMailSettings::*member;
};

const Switch kSwitches[] = {
    {"REMOVE", &ReturnedMailSettings::remove},         {"DETECT", &ReturnedMailSettings::detect},
    {"FILTER", &ReturnedMailSettings::filter},         {"HARDBOUNCE", &ReturnedMailSettings::hardBounce},
    {"SOFTBOUNCE", &ReturnedMailSettings::softBounce}, {"GENBOUNCE", &ReturnedMailSettings::generalBounce},
    {"MAILBLOCK", &ReturnedMailSettings::mailBlock},   {"AUTOREPLY", &ReturnedMailSettings::autoReply},
    {"TRANSIENT", &ReturnedMailSettings::transient},   {"CHALLENGE", &ReturnedMailSettings::challenge},
};

// The service's own defaults of the patterns; the main program shows more.
const char* const kDefaultFrom[] = {"MAIL DELIVERY", "MAILER-DAEMON", "ADMINISTRATOR", "POSTMASTER"};
const char* const kDefaultSubject[] = {"RETURNED MAIL", "USER UNKNOWN",   "FAILURE DELIVERY",
                                       "MAIL DELIVERY", "FAILURE NOTICE", "UNDELIVERED MAIL"};

template <std::size_t N>
void ReadPatterns(const Profile& profile, const char* prefix, std::array<QString, N>& patterns,
                  const auto& defaults)
{
    for (std::size_t i = 0; i < N; ++i) {
        const QString fallback = i < std::size(defaults) ? QString::fromLatin1(defaults[i]) : QString();
        patterns[i] = profile.ReadString(kReturned, QLatin1String(prefix) + QString::number(i), fallback,
                                         kSettingChars);
    }
}

} // namespace

bool ReturnedMailSettings::NoKindSwitch() const
{
    for (const QString* value :
         {&hardBounce, &softBounce, &generalBounce, &mailBlock, &challenge, &autoReply, &transient})
        if (!value->isEmpty())
            return false;
    return true;
}

MailboxSettings MailboxSettings::Load(const QString& sharedSettingsPath)
{
    const Profile profile(sharedSettingsPath);
    MailboxSettings settings;
    settings.mailing = MailingSettings::Load(sharedSettingsPath);
    settings.maxMessages = profile.ReadInt(kTavo, QStringLiteral("MAXPOP"), settings.maxMessages);
    settings.archive = profile.ReadInt(kTavo, QStringLiteral("ARCHIVE"), settings.archive);
    ReturnedMailSettings& returned = settings.returned;
    for (const Switch& key : kSwitches)
        returned.*key.member =
            profile.ReadString(kReturned, QLatin1String(key.key), returned.*key.member, kSettingChars);
    ReadPatterns(profile, "FROM", returned.from, kDefaultFrom);
    ReadPatterns(profile, "SUBJECT", returned.subject, kDefaultSubject);
    return settings;
}

} // namespace calvetta::service
