// Finds whether any of many patterns occurs in a text, in time linear in the text whatever the
// number of patterns: a blacklist of thousands of entries is tested once for every recipient.
#pragma once

#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

namespace calvetta::storage {

class SubstringMatcher
{
public:
    SubstringMatcher() = default;
    explicit SubstringMatcher(const QStringList& patterns);

    // True when some non-empty pattern occurs in the text.
    bool ContainsAny(const QString& text) const;

private:
    struct Node
    {
        std::vector<std::pair<char16_t, std::int32_t>> next; // sorted by character
        std::int32_t fail = 0;
        bool terminal = false;
    };
    std::int32_t Step(std::int32_t state, char16_t c) const;
    std::vector<Node> m_nodes;
};

} // namespace calvetta::storage
