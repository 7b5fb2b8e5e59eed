// The language table and its file: one entry a line, "NNNN=text", read whole whatever its length.
#include "storage/language.h"

#include "platform/text_file.h"
#include "storage/language_file_rules.h"

#include <stdexcept>
#include <string>

namespace calvetta::storage {

namespace {

constexpr qsizetype kSlotDigits = 4;              // "0012=..."
constexpr qsizetype kTextStart = kSlotDigits + 1; // the text follows the "="
constexpr QLatin1String kCommentStart("//");

void CheckSlot(int slot)
{
    if (slot < 0 || slot >= kLanguageSlots)
        throw std::invalid_argument("no language text has the number " + std::to_string(slot));
}

// The slot number as the old files were read: an optional sign, then digits up to the first other
// character; no digits at all read as 0.
int LeadingNumber(QStringView digits)
{
    qsizetype at = 0;
    while (at < digits.size() && digits[at].isSpace())
        ++at;
    int sign = 1;
    if (at < digits.size() && (digits[at] == QLatin1Char('-') || digits[at] == QLatin1Char('+')))
        sign = digits[at++] == QLatin1Char('-') ? -1 : 1;
    int number = 0;
    for (; at < digits.size() && digits[at] >= QLatin1Char('0') && digits[at] <= QLatin1Char('9'); ++at)
        number = number * 10 + (digits[at].unicode() - u'0');
    return sign * number;
}

void ReadEntry(LanguageTexts& table, const QString& raw)
{
    const QString line = language_file::Unescape(raw.trimmed());
    if (line.startsWith(kCommentStart))
        return;
    if (line.indexOf(QLatin1Char('=')) != kSlotDigits)
        return;
    const int slot = LeadingNumber(QStringView(line).left(kSlotDigits));
    if (slot < 0 || slot >= kLanguageSlots || line.size() <= kTextStart)
        return;
    table.Set(slot, language_file::NamesForeignAddress(line) ? QString::fromLatin1(kDamagedUrlText)
                                                             : line.mid(kTextStart));
}

// Lays out one field as printf would, from text: numbers that do not parse are shown as they are.
QString Pad(QString field, const language_file::Placeholder& p)
{
    if (field.size() >= p.width)
        return field;
    const QString padding(p.width - field.size(), QLatin1Char(' '));
    return p.leftAlign ? field + padding : padding + field;
}

QString FormatNumber(qlonglong value, const language_file::Placeholder& p)
{
    const char16_t c = p.conversion;
    const bool isSigned = c == u'd' || c == u'i';
    const bool negative = isSigned && value < 0;
    // Unsigned conversions show the value's bits, as printf does for a negative number.
    const qulonglong magnitude = negative ? 0 - qulonglong(value) : qulonglong(value);
    const int base = c == u'x' || c == u'X' ? 16 : 10;

    QString digits = p.precision == 0 && magnitude == 0 ? QString() : QString::number(magnitude, base);
    if (c == u'X')
        digits = digits.toUpper();
    if (digits.size() < p.precision)
        digits.prepend(QString(p.precision - digits.size(), QLatin1Char('0')));

    QString prefix;
    if (negative)
        prefix = QStringLiteral("-");
    else if (isSigned && p.plusSign)
        prefix = QStringLiteral("+");
    else if (isSigned && p.blankSign)
        prefix = QStringLiteral(" ");
    else if (base == 16 && p.alternate && magnitude != 0)
        prefix = c == u'X' ? QStringLiteral("0X") : QStringLiteral("0x");

    const qsizetype bodyWidth = prefix.size() + digits.size();
    if (p.zeroPad && !p.leftAlign && p.precision < 0 && bodyWidth < p.width)
        digits.prepend(QString(p.width - bodyWidth, QLatin1Char('0')));
    return Pad(prefix + digits, p);
}

QString FormatField(const QString& argument, const language_file::Placeholder& p)
{
    switch (p.conversion) {
    case u's':
    case u'S':
        return Pad(p.precision >= 0 ? argument.left(p.precision) : argument, p);
    case u'c':
    case u'C':
        return Pad(argument.left(1), p);
    default: {
        bool isNumber = false;
        const qlonglong value = argument.trimmed().toLongLong(&isNumber);
        return isNumber ? FormatNumber(value, p) : Pad(argument, p);
    }
    }
}

} // namespace

bool LanguageTexts::Load(const QString& path)
{
    return LoadLanguageFile(*this, path);
}

const QString& LanguageTexts::At(int slot) const
{
    CheckSlot(slot);
    return m_texts[std::size_t(slot)];
}

void LanguageTexts::Set(int slot, const QString& text)
{
    CheckSlot(slot);
    m_texts[std::size_t(slot)] = text;
}

LanguageTexts& LanguageStrings()
{
    static LanguageTexts table;
    return table;
}

bool LoadLanguageFile(LanguageTexts& table, const QString& path)
{
    for (int slot = 0; slot < kLanguageSlots; ++slot)
        table.Set(slot, QString());
    const auto lines = ReadTextLines(path);
    if (!lines)
        return false;
    for (const QString& line : *lines)
        ReadEntry(table, line);
    return true;
}

QString FormatText(const QString& pattern, const QStringList& arguments)
{
    QString result;
    result.reserve(pattern.size());
    qsizetype nextArgument = 0;
    for (qsizetype at = 0; at < pattern.size(); ++at) {
        if (pattern[at] != QLatin1Char('%')) {
            result += pattern[at];
            continue;
        }
        if (at + 1 < pattern.size() && pattern[at + 1] == QLatin1Char('%')) {
            result += QLatin1Char('%');
            ++at;
            continue;
        }
        const auto placeholder = language_file::ReadPlaceholder(QStringView(pattern).mid(at));
        if (!placeholder) {
            result += QLatin1Char('%'); // not ours to interpret: shown as written
            continue;
        }
        if (nextArgument < arguments.size())
            result += FormatField(arguments[nextArgument++], *placeholder);
        at += placeholder->length - 1;
    }
    return result;
}

} // namespace calvetta::storage
