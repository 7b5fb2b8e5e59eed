// The check that a message source is safe to hand to GMime. GMime recurses once per nested address
// group (`To: g:g:g:…` overflows the stack at some 45,000 levels) and holds some 1.4 kB per part
// (146 MB for 100,000 parts), so a message beyond these bounds is refused as a whole before GMime
// sees it. The bounds are far above what real mail needs.
//
// One linear pass, no recursion: the MIME structure is followed as GMime follows it (header blocks up
// to an empty line, multipart boundaries, attached messages), and every line of the source that
// starts an address field is checked, wherever it stands, so that no hidden header escapes.
#pragma once

#include <QByteArrayView>

namespace calvetta::mail {

struct MimeBounds
{
    int maxDepth = 50;                // multiparts and attached messages inside one another
    int maxParts = 1000;              // parts of all levels, attached messages and theirs included
    int maxHeaderFields = 10000;      // header lines of all levels
    int maxAddressFieldColons = 1000; // a group opens at each colon of an address field
    int maxBoundaryLines = 20000;     // lines that start "--", wherever they stand
    int maxContentTypeLines = 20000;  // lines that start "Content-Type:", wherever they stand
};

enum class MimeVerdict
{
    Safe,
    TooDeep,
    TooManyParts,
    TooManyHeaderFields,
    AddressFieldTooNested,
    TooManyBoundaryLines,
    TooManyContentTypeLines,
};

MimeVerdict CheckMimeBounds(QByteArrayView source, const MimeBounds& bounds = {});

// The colons of one address field's value; the bound above applies to it.
int CountAddressColons(QByteArrayView value);

// From, To, Cc and the other fields that GMime parses as address lists.
bool IsAddressFieldName(QByteArrayView name);

} // namespace calvetta::mail
