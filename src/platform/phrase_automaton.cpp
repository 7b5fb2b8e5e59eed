// A trie of the phrases whose fail links lead from each state to the longest proper suffix of its text
// that is a state too. Where the full move table fits the budget, each unit of the text costs one
// look-up. A large alphabet would make that table enormous (a blacklist of 5,000 entries in CJK
// letters: hundreds of megabytes), so such an automaton keeps only the trie's edges and follows the
// fail links while it scans.
#include "platform/phrase_automaton.h"

#include <algorithm>
#include <string_view>

namespace calvetta {

namespace {

// 8 M cells (32 MB): room for tens of thousands of blacklist entries over the characters of addresses.
constexpr std::size_t kDenseCellBudget = std::size_t(8) << 20;
static_assert(kDenseCellBudget < std::size_t(1) << 31, "a row start must leave the top bit free");

template <typename Unit> std::basic_string_view<Unit> UnitsOf(typename PhraseAutomaton<Unit>::View text)
{
    if constexpr (std::is_same_v<Unit, char>)
        return {text.data(), std::size_t(text.size())};
    else
        return {text.utf16(), std::size_t(text.size())};
}

// The edge of the class in a run sorted by class, or 0 when there is none.
template <typename Edge> auto FindEdge(std::span<const Edge> edges, typename Edge::first_type c)
{
    const auto found = std::lower_bound(edges.begin(), edges.end(), c,
                                        [](const Edge& edge, auto key) { return edge.first < key; });
    return found != edges.end() && found->first == c ? found->second : 0;
}

} // namespace

template <typename Unit> struct PhraseAutomaton<Unit>::Trie
{
    std::vector<std::vector<Edge>> next = std::vector<std::vector<Edge>>(1); // by state; 0 is the root
    std::vector<State> fail;
    std::vector<State> order; // every state but the root, breadth first

    State Child(State state, Class c) const { return FindEdge(std::span<const Edge>(next[state]), c); }
};

template <typename Unit> PhraseAutomaton<Unit>::PhraseAutomaton(std::span<const View> phrases, Fold fold)
{
    NumberUnits(phrases, fold);
    Trie trie;
    Insert(trie, phrases);
    LinkFailures(trie);
    if (trie.next.size() * m_width <= kDenseCellBudget)
        WriteMoves(trie);
    else
        KeepEdges(trie);
}

// Units are numbered by what they fold to, in the order in which the phrases first use them; every
// unit of the code that folds onto one of those gets its number.
template <typename Unit> void PhraseAutomaton<Unit>::NumberUnits(std::span<const View> phrases, Fold fold)
{
    using Index = std::make_unsigned_t<Unit>;
    constexpr std::size_t kUnits = std::size_t(1) << (8 * sizeof(Unit));
    const auto folded = [fold](Unit unit) { return Index(fold ? fold(unit) : unit); };
    std::vector<Class> classOfFolded(kUnits, 0);
    Class classes = 1;
    for (const View phrase : phrases) {
        for (const Unit unit : UnitsOf<Unit>(phrase)) {
            if (Class& c = classOfFolded[folded(unit)]; c == 0)
                c = classes++;
        }
    }
    for (std::size_t unit = 0; unit < kUnits; ++unit) {
        const Class c = classOfFolded[folded(Unit(unit))];
        if (unit < m_directClass.size())
            m_directClass[unit] = c;
        else if (c != 0)
            m_otherClass.emplace_back(Unit(unit), c);
    }
    m_width = classes;
}

template <typename Unit> void PhraseAutomaton<Unit>::Insert(Trie& trie, std::span<const View> phrases)
{
    m_phraseAt.assign(1, -1);
    for (const View phrase : phrases) {
        const int index = int(m_lengths.size());
        m_lengths.push_back(phrase.size());
        State state = 0;
        for (const Unit unit : UnitsOf<Unit>(phrase)) {
            const Class c = ClassOf(unit);
            auto& edges = trie.next[state];
            const auto at = std::lower_bound(edges.begin(), edges.end(), Edge(c, 0));
            if (at != edges.end() && at->first == c) {
                state = at->second;
                continue;
            }
            state = State(trie.next.size());
            edges.insert(at, {c, state});
            trie.next.emplace_back();
            m_phraseAt.push_back(-1);
        }
        if (state == 0)
            continue; // an empty phrase occurs everywhere; FirstOccurrences says so
        if (m_phraseAt[state] < 0)
            m_phraseAt[state] = index;
        else
            m_copies.emplace_back(index, m_phraseAt[state]);
    }
}

// Breadth first, so that a state's fail link, which leads to a shallower state, is final before its
// children need it.
template <typename Unit> void PhraseAutomaton<Unit>::LinkFailures(Trie& trie)
{
    trie.fail.assign(trie.next.size(), 0);
    m_nextEnd.assign(trie.next.size(), 0);
    for (const auto& [c, child] : trie.next[0])
        trie.order.push_back(child);
    for (std::size_t at = 0; at < trie.order.size(); ++at) {
        const State state = trie.order[at];
        for (const auto& [c, child] : trie.next[state]) {
            State fallback = trie.fail[state];
            while (fallback != 0 && trie.Child(fallback, c) == 0)
                fallback = trie.fail[fallback];
            const State fail = trie.Child(fallback, c);
            trie.fail[child] = fail;
            m_nextEnd[child] = m_phraseAt[fail] >= 0 ? fail : m_nextEnd[fail];
            trie.order.push_back(child);
        }
    }
}

template <typename Unit>
typename PhraseAutomaton<Unit>::State PhraseAutomaton<Unit>::Marked(State state, State stored) const
{
    return m_phraseAt[state] >= 0 || m_nextEnd[state] != 0 ? stored | kEnds : stored;
}

// Breadth first, so that a state's fail state, which is shallower, has its row already: a move that the
// trie lacks is the fail state's move.
template <typename Unit> void PhraseAutomaton<Unit>::WriteMoves(const Trie& trie)
{
    m_moves.assign(trie.next.size() * m_width, 0);
    const auto writeEdges = [&](State state) {
        for (const auto& [c, child] : trie.next[state])
            m_moves[state * m_width + c] = Marked(child, State(child * m_width));
    };
    writeEdges(0);
    for (const State state : trie.order) {
        const auto failRow = m_moves.begin() + std::ptrdiff_t(trie.fail[state] * m_width);
        std::copy(failRow, failRow + std::ptrdiff_t(m_width),
                  m_moves.begin() + std::ptrdiff_t(state * m_width));
        writeEdges(state);
    }
}

template <typename Unit> void PhraseAutomaton<Unit>::KeepEdges(Trie& trie)
{
    m_edgeStart.reserve(trie.next.size() + 1);
    for (const std::vector<Edge>& edges : trie.next) {
        m_edgeStart.push_back(std::uint32_t(m_edges.size()));
        for (const auto& [c, child] : edges)
            m_edges.emplace_back(c, Marked(child, child));
    }
    m_edgeStart.push_back(std::uint32_t(m_edges.size()));
    m_fail = std::move(trie.fail);
}

template <typename Unit> typename PhraseAutomaton<Unit>::Class PhraseAutomaton<Unit>::ClassOf(Unit unit) const
{
    if constexpr (std::is_same_v<Unit, char>) {
        return m_directClass[static_cast<unsigned char>(unit)];
    } else {
        if (unit < m_directClass.size())
            return m_directClass[unit];
        const auto found =
            std::lower_bound(m_otherClass.begin(), m_otherClass.end(), std::pair(unit, Class(0)));
        return found != m_otherClass.end() && found->first == unit ? found->second : 0;
    }
}

template <typename Unit>
typename PhraseAutomaton<Unit>::State PhraseAutomaton<Unit>::SparseMove(State state, Class c) const
{
    if (c == 0)
        return 0; // a unit of no phrase breaks every partial match
    for (;;) {
        const std::span<const Edge> edges(m_edges.data() + m_edgeStart[state],
                                          m_edges.data() + m_edgeStart[state + 1]);
        const State next = FindEdge(edges, c);
        if (next != 0 || state == 0)
            return next;
        state = m_fail[state];
    }
}

// Calls atEnd(state, position) wherever a phrase ends in the text, and stops when it says so.
template <typename Unit>
template <typename AtEnd>
bool PhraseAutomaton<Unit>::Scan(View text, AtEnd atEnd) const
{
    if (m_phraseAt.size() <= 1)
        return false; // no phrase, or only empty ones
    if (m_moves.empty()) {
        const auto move = [this](State state, Class c) { return SparseMove(state, c); };
        const auto stateOf = [](State state) { return state; };
        return Walk(text, move, stateOf, atEnd);
    }
    // The dense moves hold the start of the target's row: the step from one unit to the next is one
    // look-up and one addition, and only an end pays for the division back to the state.
    const auto move = [this](State row, Class c) { return m_moves[row + c]; };
    const auto stateOf = [this](State row) { return State(row / m_width); };
    return Walk(text, move, stateOf, atEnd);
}

template <typename Unit>
template <typename Move, typename StateOf, typename AtEnd>
bool PhraseAutomaton<Unit>::Walk(View text, Move move, StateOf stateOf, AtEnd atEnd) const
{
    const std::basic_string_view<Unit> units = UnitsOf<Unit>(text);
    State at = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const State next = move(at, ClassOf(units[i]));
        at = next & ~kEnds;
        if ((next & kEnds) != 0 && atEnd(stateOf(at), qsizetype(i)))
            return true;
    }
    return false;
}

template <typename Unit> bool PhraseAutomaton<Unit>::ContainsAny(View text) const
{
    return Scan(text, [](State, qsizetype) { return true; });
}

template <typename Unit> std::vector<qsizetype> PhraseAutomaton<Unit>::FirstOccurrences(View text) const
{
    std::vector<qsizetype> first(m_lengths.size(), -1);
    for (std::size_t i = 0; i < m_lengths.size(); ++i) {
        if (m_lengths[i] == 0)
            first[i] = 0;
    }
    // A phrase is recorded at its first end. Once a state's phrase is recorded, so is every phrase
    // further down its chain, so each chain is walked only until it meets a recorded phrase: the walks
    // together cost no more than the number of phrases.
    Scan(text, [&](State state, qsizetype at) {
        for (State end = m_phraseAt[state] >= 0 ? state : m_nextEnd[state];
             end != 0 && first[std::size_t(m_phraseAt[end])] < 0; end = m_nextEnd[end]) {
            const auto phrase = std::size_t(m_phraseAt[end]);
            first[phrase] = at + 1 - m_lengths[phrase];
        }
        return false;
    });
    for (const auto& [later, earlier] : m_copies)
        first[std::size_t(later)] = first[std::size_t(earlier)];
    return first;
}

template class PhraseAutomaton<char>;
template class PhraseAutomaton<char16_t>;

} // namespace calvetta
