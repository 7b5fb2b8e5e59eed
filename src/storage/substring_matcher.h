// Finds whether any of many patterns occurs in a text, in time linear in the text whatever the
// number of patterns: a blacklist of thousands of entries is tested once for every recipient.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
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
    // Code units that occur in no pattern share class 0; the others are numbered from 1, so the
    // tables are as wide as the patterns' alphabet, not as wide as UTF-16.
    using CharClass = std::int32_t;
    using State = std::int32_t;
    static constexpr State kMatched = -1; // in the dense table: a pattern has just ended

    struct Node
    {
        std::vector<std::pair<CharClass, State>> next; // the trie's edges, sorted by class
        State fail = 0;
        bool terminal = false; // a pattern ends here, or at a state that the fail links reach
    };

    CharClass ClassOf(char16_t c) const;
    CharClass AddClass(char16_t c);
    State Child(State state, CharClass c) const;
    void Insert(const QString& pattern);
    void LinkFailures();
    void BuildDenseTable();
    bool ScanDense(const QString& text) const;
    bool ScanSparse(const QString& text) const;

    static constexpr char16_t kDirectClasses = 256; // Latin-1 is looked up directly, the rest by search
    std::array<CharClass, kDirectClasses> m_directClass{};
    std::vector<std::pair<char16_t, CharClass>> m_otherClass; // sorted by code unit
    CharClass m_classCount = 1;

    std::vector<Node> m_nodes;
    // One row of m_classCount states for each node, when that fits the memory budget: each code unit
    // then costs one look-up. Empty for an alphabet too large, where the fail links are followed.
    std::vector<State> m_dense;
};

} // namespace calvetta::storage
