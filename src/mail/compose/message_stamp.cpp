#include "mail/compose/message_stamp.h"

#include "platform/clock.h"
#include "platform/identifier.h"
#include "storage/list_record.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>

#include <QSysInfo>

namespace calvetta::mail {

namespace {

constexpr char kHostCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.-";
constexpr char kMailerCharacters[] = "abcdefghijklmnopqrstuvwxyz0123456789.()[]- ";
constexpr char kFallbackHost[] = "MyComputer";
constexpr char kDefaultMailer[] = "TAVO";
// Names that would pass the message off as another program's, or name the kit.
constexpr const char* kRejectedFragments[] = {"outl", "thunder", "eudo", "window", "tavoki"};
constexpr std::int64_t kIntervalsPerMillisecond = 10'000;

QString U(const char* text)
{
    return QString::fromLatin1(text);
}

QString Keep(const QString& text, const QString& allowed)
{
    QString kept;
    for (const QChar c : text)
        if (allowed.contains(c))
            kept += c;
    return kept;
}

// The keyword in its three accepted forms: "none", "NONE", "None".
bool IsKeyword(const QString& value, const char* keyword)
{
    const QString lower = U(keyword);
    const QString capitalised = lower.left(1).toUpper() + lower.mid(1);
    return value == lower || value == lower.toUpper() || value == capitalised;
}

QString ListNameFilter(const QString& name)
{
    const QString allowed = U(kMailerCharacters);
    QString kept;
    for (const QChar c : name)
        if (allowed.contains(c) || (c.isUpper() && allowed.contains(c.toLower())))
            kept += c;
    return kept.trimmed();
}

// The part of an interval below the millisecond, which the clock's local time does not carry.
std::uint64_t SubMillisecondIntervals()
{
    using Interval = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    const auto now =
        std::chrono::duration_cast<Interval>(std::chrono::system_clock::now().time_since_epoch());
    return std::uint64_t(now.count() % kIntervalsPerMillisecond);
}

QString UpperHex(std::uint32_t word)
{
    return QString::number(word, 16).toUpper();
}

} // namespace

QString ComputerHostName()
{
    return QSysInfo::machineHostName();
}

QString HostNameFor(const QString& setting, const QString& computerName)
{
    const QString value = setting.trimmed();
    const QString name = value.isEmpty() || value == QLatin1String("auto") ? computerName : value;
    const QString kept = Keep(name, U(kHostCharacters));
    return kept.isEmpty() ? U(kFallbackHost) : kept;
}

QString NewMessageId(const QString& hostPart)
{
    static std::mutex mutex;
    static std::uint64_t last = 0;
    const std::uint64_t now = IntervalsSince1601(Clock::Now()) + SubMillisecondIntervals();
    std::uint64_t intervals = 0;
    {
        const std::lock_guard lock(mutex);
        // Thousands a second share a millisecond, and the clock may be set back: the count never is.
        last = now > last ? now : last + 1;
        intervals = last;
    }
    return U("<") + UpperHex(std::uint32_t(intervals)) + U(".") + UpperHex(std::uint32_t(intervals >> 32)) +
           U("@") + hostPart + U(">");
}

QString MailerNameFor(const QString& setting, const storage::CListRecord* list,
                      const std::function<QString()>& randomName)
{
    // Each test sees what the tests before it left.
    QString name = setting.trimmed();
    if (name.isEmpty())
        name = U(kDefaultMailer);
    if (IsKeyword(name, "none"))
        name.clear();
    if (IsKeyword(name, "random"))
        name = randomName();
    if (IsKeyword(name, "listname"))
        name = list ? ListNameFilter(list->main.name) : QString();
    if (IsKeyword(name, "friendlyname"))
        name = list ? ListNameFilter(list->main.friendlyName) : QString();
    const QString lower = name.toLower();
    for (const char* fragment : kRejectedFragments)
        if (lower.contains(U(fragment)))
            return {};
    return name;
}

QString MailerNameFor(const QString& setting, const storage::CListRecord* list)
{
    return MailerNameFor(setting, list, [] { return RandomMailerName(); });
}

QString RandomMailerName(const std::function<int(int)>& draw)
{
    static const QString kVowels = U("AEIOUAEIOU");
    static const QString kConsonants = U("BCDFGHKLMNPRSTBCDFGHKLMNPRST");
    const auto vowel = [&] { return kVowels[draw(6)].toLower(); };
    const auto consonant = [&] { return kConsonants[draw(20)].toLower(); };

    QString name;
    if (draw(2) == 0) {
        name += consonant().toUpper();
        name += vowel();
    } else {
        name += vowel().toUpper();
        name += consonant();
    }
    for (const int choices : {5, 7, 10}) {
        switch (draw(choices)) {
        case 0:
            name += consonant();
            name += vowel();
            break;
        case 1:
            name += vowel();
            name += consonant();
            break;
        case 2:
            name += consonant();
            name += vowel();
            name += consonant();
            break;
        case 3:
            name += vowel();
            name += consonant();
            name += consonant();
            break;
        default:
            break;
        }
    }

    static const char* const kSuffixes[15] = {"",
                                              " Mail",
                                              " Mailer",
                                              " e-Mailer",
                                              " E-Mail",
                                              " Mail Service",
                                              " Mailer",
                                              " e-Mailer",
                                              " E-Mail Service",
                                              " Gateway",
                                              " Message Service",
                                              " Service",
                                              "",
                                              "",
                                              ""};
    name += U(kSuffixes[draw(15)]);

    const int version = draw(10);
    if (version < 2)
        return name;
    const int major = draw(15) + 1;
    switch (version) {
    case 2: {
        const int minor = draw(99);
        return name + QString::asprintf(" %d.%d.00.%d", major, minor, draw(99));
    }
    case 3:
        return name + QString::asprintf(" v%d", major);
    case 4:
        return name + QString::asprintf(" v%d.%d", major, draw(10));
    case 5:
        return name + QString::asprintf(" %d", major);
    case 6:
        return name + QString::asprintf(" %d.%d", major, draw(99));
    case 7:
        return name + QString::asprintf(" V%d", major);
    case 8:
        return name + QString::asprintf(" [Version %d.%d]", major, draw(99));
    default:
        return name + QString::asprintf(" (%d.%d)", major, draw(99));
    }
}

QString RandomMailerName()
{
    // Seeded anew for each name from the time since start; the count keeps two names asked for within
    // one millisecond apart.
    static std::atomic<unsigned> count{0};
    const auto sinceStart = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    std::mt19937 generator(unsigned(sinceStart.count()) + 0x9E3779B9u * count++);
    return RandomMailerName([&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(generator); });
}

} // namespace calvetta::mail
