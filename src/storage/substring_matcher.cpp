// Aho-Corasick over UTF-16 code units. Only "does any pattern occur" is asked, so the scan stops at
// the first state where a pattern ends, and the trie below such a state is never built.
#include "storage/substring_matcher.h"

#include <algorithm>
#include <deque>

namespace calvetta::storage {

namespace {

// 8 M states (32 MB): room for tens of thousands of blacklist entries over the characters of addresses.
constexpr std::size_t kDenseCellBudget = std::size_t(8) << 20;

} // namespace

SubstringMatcher::SubstringMatcher(const QStringList& patterns)
{
    m_nodes.emplace_back(); // the root
    for (const QString& pattern : patterns)
        if (!pattern.isEmpty())
            Insert(pattern);
    LinkFailures();
    if (m_nodes.size() * std::size_t(m_classCount) <= kDenseCellBudget)
        BuildDenseTable();
}

SubstringMatcher::CharClass SubstringMatcher::ClassOf(char16_t c) const
{
    if (c < kDirectClasses)
        return m_directClass[c];
    const auto found = std::lower_bound(m_otherClass.begin(), m_otherClass.end(), std::pair(c, CharClass(0)));
    return found != m_otherClass.end() && found->first == c ? found->second : 0;
}

SubstringMatcher::CharClass SubstringMatcher::AddClass(char16_t c)
{
    if (const CharClass known = ClassOf(c))
        return known;
    const CharClass added = m_classCount++;
    if (c < kDirectClasses)
        m_directClass[c] = added;
    else
        m_otherClass.insert(
            std::lower_bound(m_otherClass.begin(), m_otherClass.end(), std::pair(c, CharClass(0))),
            {c, added});
    return added;
}

SubstringMatcher::State SubstringMatcher::Child(State state, CharClass c) const
{
    const auto& next = m_nodes[std::size_t(state)].next;
    const auto found = std::lower_bound(next.begin(), next.end(), std::pair(c, State(0)));
    return found != next.end() && found->first == c ? found->second : 0;
}

void SubstringMatcher::Insert(const QString& pattern)
{
    State state = 0;
    for (const QChar unit : pattern) {
        // A pattern that holds a shorter one adds nothing: the shorter one has matched already.
        if (m_nodes[std::size_t(state)].terminal)
            return;
        const CharClass c = AddClass(unit.unicode());
        State child = Child(state, c);
        if (child == 0) {
            child = State(m_nodes.size());
            auto& next = m_nodes[std::size_t(state)].next;
            next.insert(std::lower_bound(next.begin(), next.end(), std::pair(c, State(0))), {c, child});
            m_nodes.emplace_back();
        }
        state = child;
    }
    m_nodes[std::size_t(state)].terminal = true;
}

// Breadth first, so that a node's fail link is final before its children need it.
void SubstringMatcher::LinkFailures()
{
    std::deque<State> queue;
    for (const auto& [c, child] : m_nodes[0].next)
        queue.push_back(child);
    while (!queue.empty()) {
        const State state = queue.front();
        queue.pop_front();
        for (const auto& [c, child] : m_nodes[std::size_t(state)].next) {
            State fallback = m_nodes[std::size_t(state)].fail;
            while (fallback != 0 && Child(fallback, c) == 0)
                fallback = m_nodes[std::size_t(fallback)].fail;
            const State fail = Child(fallback, c);
            Node& node = m_nodes[std::size_t(child)];
            node.fail = fail;
            node.terminal = node.terminal || m_nodes[std::size_t(fail)].terminal;
            queue.push_back(child);
        }
    }
}

void SubstringMatcher::BuildDenseTable()
{
    const std::size_t width = std::size_t(m_classCount);
    m_dense.assign(m_nodes.size() * width, 0);
    // Breadth first, so that a node's fail state, which is always shallower, has its row already:
    // a move the trie lacks is the fail state's move.
    std::deque<State> queue{0};
    while (!queue.empty()) {
        const State state = queue.front();
        queue.pop_front();
        const Node& node = m_nodes[std::size_t(state)];
        State* row = &m_dense[std::size_t(state) * width];
        if (state != 0) {
            const State* failRow = &m_dense[std::size_t(node.fail) * width];
            std::copy(failRow, failRow + width, row);
        }
        for (const auto& [c, child] : node.next) {
            row[c] = child;
            queue.push_back(child);
        }
    }
    // Moves into a state where a pattern has ended stop the scan.
    for (State& target : m_dense)
        if (target > 0 && m_nodes[std::size_t(target)].terminal)
            target = kMatched;
}

bool SubstringMatcher::ContainsAny(const QString& text) const
{
    if (m_nodes.size() <= 1 || text.isEmpty())
        return false;
    return m_dense.empty() ? ScanSparse(text) : ScanDense(text);
}

bool SubstringMatcher::ScanDense(const QString& text) const
{
    const std::size_t width = std::size_t(m_classCount);
    State state = 0;
    for (const QChar unit : text) {
        state = m_dense[std::size_t(state) * width + std::size_t(ClassOf(unit.unicode()))];
        if (state == kMatched)
            return true;
    }
    return false;
}

bool SubstringMatcher::ScanSparse(const QString& text) const
{
    State state = 0;
    for (const QChar unit : text) {
        const CharClass c = ClassOf(unit.unicode());
        if (c == 0) { // in no pattern: every partial match breaks here
            state = 0;
            continue;
        }
        State next = Child(state, c);
        while (next == 0 && state != 0) {
            state = m_nodes[std::size_t(state)].fail;
            next = Child(state, c);
        }
        state = next;
        if (m_nodes[std::size_t(state)].terminal)
            return true;
    }
    return false;
}

} // namespace calvetta::storage
