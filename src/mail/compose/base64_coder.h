// Base64 after RFC 2045, as the MIME builder encodes the files it attaches. The coder keeps its last
// result, and its buffers are reused from one call to the next. Breaking the text into lines is the
// caller's business.
#pragma once

#include <QByteArray>

namespace calvetta::mail {

class CBase64Coder
{
public:
    // The standard alphabet with "=" as the fill character; no line breaks.
    void EncodeBytes(const char* bytes, qsizetype count);
    void EncodeBytes(const QByteArray& bytes) { EncodeBytes(bytes.constData(), bytes.size()); }
    // Nothing happens for a null text.
    void EncodeString(const char* text);

    // Line ends, tabs and spaces anywhere are skipped. Decoding is lenient, as mail needs: a character
    // outside the alphabet counts as the value 62 and a "=" in the first two places of a group as 63;
    // a short last group gives as many bytes as it has characters, less one.
    void DecodeBytes(const char* text, qsizetype count);
    void DecodeBytes(const QByteArray& text) { DecodeBytes(text.constData(), text.size()); }
    void DecodeString(const char* text);

    const QByteArray& GetRawData() const { return m_raw; }
    const QByteArray& GetEncodedData() const { return m_encoded; }
    qsizetype GetRawLength() const { return m_raw.size(); }
    qsizetype GetEncodedLength() const { return m_encoded.size(); }

private:
    QByteArray m_raw;
    QByteArray m_encoded;
};

} // namespace calvetta::mail
