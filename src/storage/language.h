// The numbered texts of the interactive programs, loaded from the language file that LANG names.
// Code names a text by its generated name (Text::NoListSelected); a number outside the table is a bug
// and throws, a number the file does not define reads as an empty text.
#pragma once

#include <array>
#include <type_traits>

#include <QString>
#include <QStringList>

namespace calvetta::storage {

inline constexpr int kLanguageSlots = 5000;

class LanguageTexts
{
public:
    // Empties the table, then fills it from the file. False when the file cannot be read.
    bool Load(const QString& path);

    // The text of a slot; std::invalid_argument outside 0 to 4999.
    const QString& At(int slot) const;

    template <class TextName>
    requires std::is_enum_v<TextName>
    const QString& operator[](TextName text) const { return At(static_cast<int>(text)); }

    // The text with its placeholders filled from `arguments` (see FormatText).
    template <class TextName>
    requires std::is_enum_v<TextName> QString Format(TextName text, const QStringList& arguments)
    const;

    void Set(int slot, const QString& text);

private:
    std::array<QString, kLanguageSlots> m_texts;
};

// The table of the whole program, as its start-up loads it.
LanguageTexts& LanguageStrings();

bool LoadLanguageFile(LanguageTexts& table, const QString& path);

// Fills printf-style placeholders (%s, %d, %i, %u, %ld, %lu, %x, %X, %c, widths and precision such as
// %0.2d) in order from `arguments`, and %% as a percent sign. A placeholder without an argument becomes
// empty, and an argument without a placeholder is dropped: a damaged language file can never crash a
// program or read past its arguments.
QString FormatText(const QString& pattern, const QStringList& arguments);

// What the address guard stores in place of a text that names a web address outside the system's own.
inline constexpr char kDamagedUrlText[] = "ERROR-INVALID-URL:DAMAGED-LANGUAGE-FILE";

template <class TextName>
requires std::is_enum_v<TextName> QString LanguageTexts::Format(TextName text, const QStringList& arguments)
const
{
    return FormatText(At(static_cast<int>(text)), arguments);
}

} // namespace calvetta::storage
