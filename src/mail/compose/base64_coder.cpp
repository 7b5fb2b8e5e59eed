#include "mail/compose/base64_coder.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace calvetta::mail {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kFill = '=';
constexpr unsigned char kNotInAlphabet = 0xFE;
constexpr unsigned char kFillValue = 0xFF;

// The value of each character. The alphabet's characters also count with their top bit set, as mail
// that passed a careless 7-bit gateway has them.
const std::array<unsigned char, 256>& ReverseTable()
{
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        t.fill(kNotInAlphabet);
        for (unsigned char i = 0; i < 64; ++i) {
            const auto c = static_cast<unsigned char>(kAlphabet[i]);
            t[c] = i;
            t[c | 0x80] = i;
        }
        t[static_cast<unsigned char>(kFill)] = kFillValue;
        t[static_cast<unsigned char>(kFill) | 0x80] = kFillValue;
        return t;
    }();
    return table;
}

bool IsSkipped(char c)
{
    return (c >= 7 && c <= 13) || c == ' ';
}

} // namespace

void CBase64Coder::EncodeBytes(const char* bytes, qsizetype count)
{
    m_raw = QByteArray(bytes, count);
    m_encoded.clear();
    m_encoded.reserve((count + 2) / 3 * 4);
    const auto* in = reinterpret_cast<const unsigned char*>(m_raw.constData());
    qsizetype i = 0;
    for (; i + 3 <= count; i += 3) {
        const unsigned group = unsigned(in[i]) << 16 | unsigned(in[i + 1]) << 8 | in[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6)
            m_encoded += kAlphabet[(group >> shift) & 0x3F];
    }
    const qsizetype left = count - i;
    if (left == 0)
        return;
    const unsigned group = unsigned(in[i]) << 16 | (left == 2 ? unsigned(in[i + 1]) << 8 : 0u);
    m_encoded += kAlphabet[(group >> 18) & 0x3F];
    m_encoded += kAlphabet[(group >> 12) & 0x3F];
    m_encoded += left == 2 ? kAlphabet[(group >> 6) & 0x3F] : kFill;
    m_encoded += kFill;
}

void CBase64Coder::EncodeString(const char* text)
{
    if (text)
        EncodeBytes(text, qsizetype(std::strlen(text)));
}

void CBase64Coder::DecodeBytes(const char* text, qsizetype count)
{
    const auto& table = ReverseTable();
    // Built aside: the text may be this coder's own encoded data.
    QByteArray encoded;
    encoded.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        if (!IsSkipped(text[i]))
            encoded += text[i];
    m_encoded = encoded;

    m_raw.clear();
    m_raw.reserve(m_encoded.size() / 4 * 3 + 3);
    const qsizetype n = m_encoded.size();
    for (qsizetype i = 0; i < n; i += 4) {
        const qsizetype have = std::min<qsizetype>(4, n - i);
        unsigned values[4] = {0, 0, 0, 0};
        int fills = 0;
        for (qsizetype k = 0; k < have; ++k) {
            const unsigned char v = table[static_cast<unsigned char>(m_encoded[i + k])];
            // A fill pads in the last two places of a whole group and anywhere in a short last one;
            // elsewhere it is read as a value, like any other stray character.
            if (v == kFillValue && (k >= 2 || have < 4)) {
                fills += have == 4 ? 1 : 0;
                continue;
            }
            values[k] = v & 0x3F;
        }
        const unsigned group = values[0] << 18 | values[1] << 12 | values[2] << 6 | values[3];
        const char bytes[3] = {char(group >> 16), char(group >> 8), char(group)};
        const qsizetype produced = have == 4 ? 3 - fills : have - 1;
        m_raw.append(bytes, std::max<qsizetype>(0, produced));
    }
}

void CBase64Coder::DecodeString(const char* text)
{
    if (text)
        DecodeBytes(text, qsizetype(std::strlen(text)));
}

} // namespace calvetta::mail
