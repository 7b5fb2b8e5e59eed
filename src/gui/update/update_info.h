// The version numbers of the newest release, as the update information on the update host gives them,
// the install notice sent on a first start, and the guess of the country that the notice carries. Both
// requests go to the installation's update host (UPDATEHOST); without one nothing is asked of anyone.
#pragma once

#include <array>
#include <optional>

#include <QByteArray>
#include <QString>

namespace calvetta::gui {

// The product whose update information is asked for and whose installation is announced.
inline const QString kProductTag = QStringLiteral("TAVO");
// This program's version as the update information counts it: V × 10000 + M × 100 + B.
inline constexpr int kOwnVersionNumber = 130500;

// V, M, B, R and Y of an update information text, in that order.
using UpdateNumbers = std::array<int, 5>;

// Each number stands between its tags ("<V>13</V>"), found first from the start of the text; anything
// around them is ignored. A number reads as leading blanks, a sign and digits up to the first other
// character, and as 0 without digits. nullopt when any tag pair is missing, stands the wrong way round
// or holds nothing.
std::optional<UpdateNumbers> ParseUpdateInformation(const QByteArray& text);

// What the country guess looks at: the locale's language (ISO 639, lower case) and country (ISO 3166,
// upper case), and the time zone's name and offset ("china standard time +0800", lower case).
struct LocaleClues
{
    QString language;
    QString country;
    QString timeZone;

    static LocaleClues OfThisUser();
};

class UpdateInfo
{
public:
    // -1 until a fetch has read all five.
    int V = -1;
    int M = -1;
    int B = -1;
    int R = -1;
    int Y = -1;

    // Reads /download/online-update-<tag>.txt from the host. False with the numbers kept when nothing
    // could be read (no host, no answer, an unverified peer); false with all five -1 when the text read
    // lacks one of them (an error page, say); true when all five were found.
    bool Fetch(const QString& host, const QString& productTag);

    // The newest release's number, or -1 while any of the five is unknown (or given as -1).
    qint64 NewestVersion() const;

    // Asks the host for /install/<tag>-<country code>. True when it answered with a body; nothing else
    // comes of it, and a failure is not the caller's concern.
    static bool SendInstallNotice(const QString& host, const QString& productTag);

    // Two upper-case letters, "EN" when no rule knows the user.
    static QString GuessCountryCode();
    static QString GuessCountryCode(const LocaleClues& clues);
};

} // namespace calvetta::gui
