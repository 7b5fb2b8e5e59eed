// The header fields of one entity (a message or a part) for the standard form of a message.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QByteArrayList>

namespace calvetta::mail::header_fields {

struct Field
{
    QByteArray name;
    QByteArrayList lines; // as they stood, folded, without line ends

    // The value after the colon, unfolded (line ends taken out, the blanks kept).
    QByteArray Value() const;
    bool Is(const char* fieldName) const;
};

// A value with parameters, as Content-Type and Content-Disposition have them.
struct Parameters
{
    QByteArray value;                                          // "text/plain", "attachment"
    std::vector<std::pair<QByteArray, QByteArray>> parameters; // names as written, values unquoted

    // The first parameter of that name (any case), unquoted.
    std::optional<QByteArray> Get(const char* name) const;
};

// Nullopt when the text is not a value with parameters that can be read safely.
std::optional<Parameters> ParseParameters(const QByteArray& text);

// The field's lines as they may leave: unchanged when they are standard, else mended.
QByteArrayList StandardField(const Field& field);

} // namespace calvetta::mail::header_fields
