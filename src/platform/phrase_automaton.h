// Finds many phrases in a text in one pass over the text, whatever their number (Aho-Corasick). The
// blacklist asks whether any of thousands of entries occurs in an address; the returned-mail
// classifier asks where each of hundreds of phrases first occurs in a report text, which may be large.
//
// One automaton, over either kind of text: the UTF-16 code units of a QString, or bytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include <QByteArrayView>
#include <QStringView>

namespace calvetta {

template <typename Unit> class PhraseAutomaton
{
    static_assert(std::is_same_v<Unit, char> || std::is_same_v<Unit, char16_t>);

public:
    // A phrase or a text: bytes, or UTF-16 code units.
    using View = std::conditional_t<std::is_same_v<Unit, char>, QByteArrayView, QStringView>;
    // How units are compared: a unit of the text matches a unit of a phrase when both fold to the same
    // unit. Without a fold, units match only themselves.
    using Fold = Unit (*)(Unit);

    PhraseAutomaton() = default; // knows no phrase
    explicit PhraseAutomaton(std::span<const View> phrases, Fold fold = nullptr);

    // True when some phrase other than an empty one occurs in the text.
    bool ContainsAny(View text) const;
    // For each phrase, in the order given, where its first occurrence in the text starts: -1 when it
    // does not occur, 0 for an empty phrase.
    std::vector<qsizetype> FirstOccurrences(View text) const;

private:
    using Class = std::uint32_t;
    using State = std::uint32_t;
    using Edge = std::pair<Class, State>;
    // Set on every move into a state where a phrase ends, there or down its fail chain: the scan looks
    // for phrases only after such a move.
    static constexpr State kEnds = State(1) << 31;

    struct Trie; // the automaton while it is built

    void NumberUnits(std::span<const View> phrases, Fold fold);
    void Insert(Trie& trie, std::span<const View> phrases);
    void LinkFailures(Trie& trie);
    void WriteMoves(const Trie& trie);
    void KeepEdges(Trie& trie);
    State Marked(State state, State stored) const;

    Class ClassOf(Unit unit) const;
    State SparseMove(State state, Class c) const;
    template <typename AtEnd> bool Scan(View text, AtEnd atEnd) const;
    template <typename Move, typename StateOf, typename AtEnd>
    bool Walk(View text, Move move, StateOf stateOf, AtEnd atEnd) const;

    // Units that match no unit of a phrase share class 0; the others are numbered from 1, so that the
    // tables are as wide as the phrases' alphabet, not as wide as the code.
    std::array<Class, 256> m_directClass{};
    std::vector<std::pair<Unit, Class>> m_otherClass; // units beyond 255, sorted
    std::size_t m_width = 1;

    // A row of m_width moves for every state, when that fits the memory budget: each unit of the text
    // then costs one look-up. A move holds where the target's row starts.
    std::vector<State> m_moves;
    // Otherwise the trie's edges, a run sorted by class for each state, and the fail links that are
    // followed where the trie has no edge.
    std::vector<std::uint32_t> m_edgeStart;
    std::vector<Edge> m_edges;
    std::vector<State> m_fail;

    std::vector<int> m_phraseAt;               // the phrase that ends at a state, or -1
    std::vector<State> m_nextEnd;              // the nearest state down the fail chain where one ends, or 0
    std::vector<qsizetype> m_lengths;          // of each phrase
    std::vector<std::pair<int, int>> m_copies; // a phrase given twice: (later index, first index)
};

extern template class PhraseAutomaton<char>;
extern template class PhraseAutomaton<char16_t>;

} // namespace calvetta
