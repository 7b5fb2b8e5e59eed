#include "gui/update/update_info.h"

#include "gui/update/https_get.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <limits>

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

namespace calvetta::gui {

namespace {

const char* const kTags[] = {"V", "M", "B", "R", "Y"};
constexpr qsizetype kOpeningTagLength = 3; // "<V>"

// As the C library's atoi reads, but a number too long for an int stops at the int's limit.
int LeadingNumber(const QString& text)
{
    qsizetype at = 0;
    while (at < text.size() &&
           (text[at] == QLatin1Char(' ') || (text[at] >= QLatin1Char('\t') && text[at] <= QLatin1Char('\r'))))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == QLatin1Char('+') || text[at] == QLatin1Char('-')))
        negative = text[at++] == QLatin1Char('-');
    qint64 value = 0;
    constexpr qint64 kLimit = qint64(std::numeric_limits<int>::max()) + 1;
    for (; at < text.size() && text[at].isDigit() && text[at].unicode() < 128; ++at)
        value = std::min(kLimit, value * 10 + (text[at].unicode() - '0'));
    value = negative ? -value : std::min<qint64>(value, std::numeric_limits<int>::max());
    return static_cast<int>(std::max<qint64>(value, std::numeric_limits<int>::min()));
}

std::optional<int> TaggedNumber(const QString& text, const char* tag)
{
    const QString name = QLatin1String(tag);
    const qsizetype open = text.indexOf(QLatin1Char('<') + name + QLatin1Char('>'));
    const qsizetype close = text.indexOf(QStringLiteral("</") + name + QLatin1Char('>'));
    if (open < 0 || close < 0 || close - open <= kOpeningTagLength)
        return std::nullopt;
    return LeadingNumber(text.mid(open + kOpeningTagLength, close - open - kOpeningTagLength));
}

// One rule of the country guess: every test that is given must hold. An empty list tests nothing.
struct CountryRule
{
    std::initializer_list<const char*> languages; // one of them
    std::initializer_list<const char*> countries; // one of them
    std::initializer_list<const char*> zoneHas;   // the time zone contains one of them
    const char* zoneLacks;                        // the time zone does not contain it
    const char* code;
};

// Tested from the top; the first rule that holds gives the code. The time zone names the two countries
// best where the locale is often English, so they come first; a language beats its country.
const CountryRule kCountryRules[] = {
    {{}, {}, {"china", "中国"}, nullptr, "CN"},
    {{}, {}, {"india", "भारत"}, nullptr, "IN"},
    {{"de"}, {}, {}, nullptr, "DE"},
    {{"en"}, {"US"}, {}, "+", "US"},
    {{"pt"}, {"PT"}, {}, nullptr, "PT"},
    {{"pt"}, {}, {}, nullptr, "BR"},
    {{"es"}, {"ES"}, {}, nullptr, "ES"},
    {{"es"}, {}, {}, nullptr, "SA"},
    {{"it"}, {}, {}, nullptr, "IT"},
    {{"nl"}, {}, {}, nullptr, "NL"},
    {{"fr"}, {}, {}, nullptr, "FR"},
    {{"tr"}, {}, {}, nullptr, "TR"},
    {{"jp"}, {}, {}, nullptr, "JP"},
    {{"en"}, {"GB", "IE"}, {}, nullptr, "GB"},
    {{"en"}, {"AU", "NZ"}, {}, nullptr, "AU"},
    {{"pl"}, {}, {}, nullptr, "PL"},
    {{}, {"CZ", "SI", "SK"}, {}, nullptr, "CZ"},
    {{"hu"}, {}, {}, nullptr, "HU"},
    {{"no"}, {}, {}, nullptr, "NO"},
    {{"se"}, {}, {}, nullptr, "SE"},
    {{"fi"}, {}, {}, nullptr, "FI"},
    {{"bg", "da", "et", "hr", "lt", "lv", "ro", "is"}, {}, {}, nullptr, "EW"},
    {{}, {"AE", "BH", "KW", "QA", "SA"}, {}, nullptr, "AR"},
    {{"cn"}, {}, {}, nullptr, "CN"},
    {{}, {"CN"}, {}, nullptr, "CN"},
    {{"in"}, {}, {}, nullptr, "IN"},
    {{}, {"IN"}, {}, nullptr, "IN"},
};
const QString kNoCountry = QStringLiteral("EN");

bool OneOf(const QString& value, std::initializer_list<const char*> choices)
{
    return choices.size() == 0 || std::any_of(choices.begin(), choices.end(), [&](const char* choice) {
               return value == QString::fromUtf8(choice);
           });
}

bool Holds(const CountryRule& rule, const LocaleClues& clues)
{
    const bool zoneHas = rule.zoneHas.size() == 0 ||
                         std::any_of(rule.zoneHas.begin(), rule.zoneHas.end(), [&](const char* part) {
                             return clues.timeZone.contains(QString::fromUtf8(part));
                         });
    const bool zoneLacks = !rule.zoneLacks || !clues.timeZone.contains(QString::fromUtf8(rule.zoneLacks));
    return OneOf(clues.language, rule.languages) && OneOf(clues.country, rule.countries) && zoneHas &&
           zoneLacks;
}

} // namespace

std::optional<UpdateNumbers> ParseUpdateInformation(const QByteArray& text)
{
    // Single-byte text, each byte one character.
    const QString widened = QString::fromLatin1(text);
    UpdateNumbers numbers{};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const std::optional<int> number = TaggedNumber(widened, kTags[i]);
        if (!number)
            return std::nullopt;
        numbers[i] = *number;
    }
    return numbers;
}

LocaleClues LocaleClues::OfThisUser()
{
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // The zone's long English name says the country where the abbreviation would not ("CST").
    const QString name = zone.displayName(now, QTimeZone::LongName, QLocale(QLocale::English));
    const int offset = now.offsetFromUtc() / 60;
    const QString hoursAndMinutes = QStringLiteral("%1%2%3")
                                        .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                                        .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                                        .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
    return {QLocale::languageToCode(locale.language(), QLocale::ISO639Part1).left(4).toLower(),
            QLocale::territoryToCode(locale.territory()).left(4).toUpper(),
            (name + QLatin1Char(' ') + hoursAndMinutes).toLower()};
}

bool UpdateInfo::Fetch(const QString& host, const QString& productTag)
{
    if (host.isEmpty())
        return false;
    const std::optional<HttpReply> reply =
        HttpsGet(host, QStringLiteral("/download/online-update-%1.txt").arg(productTag));
    if (!reply)
        return false;
    // Whatever was read counts, an error page too: it holds no numbers, so none is believed any more.
    const std::optional<UpdateNumbers> numbers = ParseUpdateInformation(reply->body);
    const UpdateNumbers stored = numbers.value_or(UpdateNumbers{-1, -1, -1, -1, -1});
    V = stored[0];
    M = stored[1];
    B = stored[2];
    R = stored[3];
    Y = stored[4];
    return numbers.has_value();
}

qint64 UpdateInfo::NewestVersion() const
{
    for (const int number : {V, M, B, R, Y})
        if (number == -1)
            return -1;
    return qint64(V) * 10000 + qint64(M) * 100 + B;
}

bool UpdateInfo::SendInstallNotice(const QString& host, const QString& productTag)
{
    if (host.isEmpty())
        return false;
    const std::optional<HttpReply> reply =
        HttpsGet(host, QStringLiteral("/install/%1-%2").arg(productTag, GuessCountryCode()));
    return reply && reply->succeeded() && !reply->body.isEmpty();
}

QString UpdateInfo::GuessCountryCode()
{
    return GuessCountryCode(LocaleClues::OfThisUser());
}

QString UpdateInfo::GuessCountryCode(const LocaleClues& clues)
{
    for (const CountryRule& rule : kCountryRules)
        if (Holds(rule, clues))
            return QLatin1String(rule.code);
    return kNoCountry;
}

} // namespace calvetta::gui
