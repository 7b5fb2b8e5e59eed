// The two languages that the window tests run in, and their language files in the program folder.
#pragma once

#include <QString>

namespace calvetta::testing {

enum class Language
{
    English,
    German,
};

inline QString LanguageFile(Language language)
{
    return language == Language::English ? QStringLiteral("english.txt") : QStringLiteral("deutsch.txt");
}

inline QString LanguageCode(Language language)
{
    return language == Language::English ? QStringLiteral("en") : QStringLiteral("de");
}

} // namespace calvetta::testing
