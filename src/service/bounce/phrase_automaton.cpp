#include "service/bounce/phrase_automaton.h"

#include "service/bounce/byte_text.h"

#include <deque>

namespace calvetta::service::bounce {

PhraseAutomaton::PhraseAutomaton(const std::vector<QByteArray>& phrases, Reading reading)
{
    // One class for each byte that occurs in a phrase, so that a row is as wide as the phrases'
    // alphabet; a folded reading gives each byte the class of its folded byte.
    std::array<std::uint16_t, 256> direct{};
    std::uint16_t classes = 1;
    for (const QByteArray& phrase : phrases) {
        for (const char c : phrase) {
            if (direct[static_cast<unsigned char>(c)] == 0)
                direct[static_cast<unsigned char>(c)] = classes++;
        }
    }
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        m_class[std::size_t(byte)] =
            direct[static_cast<unsigned char>(reading == Reading::Folded ? FoldForContains(c) : c)];
    }
    m_width = classes;

    // The trie, its moves written into the table as it grows.
    m_moves.assign(m_width, 0);
    m_phraseAt.assign(1, -1);
    for (const QByteArray& phrase : phrases) {
        const int index = static_cast<int>(m_lengths.size());
        m_lengths.push_back(phrase.size());
        State state = 0;
        for (const char c : phrase) {
            const std::size_t cell = std::size_t(state) * m_width + direct[static_cast<unsigned char>(c)];
            if (m_moves[cell] == 0) {
                m_moves[cell] = State(m_phraseAt.size());
                m_phraseAt.push_back(-1);
                m_moves.resize(m_moves.size() + m_width, 0);
            }
            state = m_moves[cell];
        }
        if (state == 0)
            continue; // an empty phrase occurs everywhere; FirstOccurrences says so
        if (m_phraseAt[state] < 0)
            m_phraseAt[state] = index;
        else
            m_copies.emplace_back(index, m_phraseAt[state]);
    }

    // Breadth first, so that a state's fail state, which is shallower, has its full row already: a
    // move that the trie lacks is the fail state's move.
    std::vector<State> fail(m_phraseAt.size(), 0);
    m_nextEnd.assign(m_phraseAt.size(), 0);
    std::deque<State> queue;
    for (std::size_t c = 0; c < m_width; ++c) {
        if (m_moves[c] != 0)
            queue.push_back(m_moves[c]);
    }
    while (!queue.empty()) {
        const State state = queue.front();
        queue.pop_front();
        const State fallback = fail[state];
        m_nextEnd[state] = m_phraseAt[fallback] >= 0 ? fallback : m_nextEnd[fallback];
        for (std::size_t c = 0; c < m_width; ++c) {
            State& move = m_moves[std::size_t(state) * m_width + c];
            const State fallbackMove = m_moves[std::size_t(fallback) * m_width + c];
            if (move != 0) {
                fail[move] = fallbackMove;
                queue.push_back(move);
            } else {
                move = fallbackMove;
            }
        }
    }
}

std::vector<qsizetype> PhraseAutomaton::FirstOccurrences(QByteArrayView text) const
{
    std::vector<qsizetype> first(m_lengths.size(), -1);
    for (std::size_t i = 0; i < m_lengths.size(); ++i) {
        if (m_lengths[i] == 0)
            first[i] = 0;
    }
    if (m_moves.empty())
        return first;
    // A phrase is recorded at its first end. Once a state's phrase is recorded, so is every phrase
    // further down its chain, so each chain is walked only until it meets a recorded phrase: the
    // walks together cost no more than the number of phrases.
    State state = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        state = Move(state, static_cast<unsigned char>(text[i]));
        for (State end = m_phraseAt[state] >= 0 ? state : m_nextEnd[state];
             end != 0 && first[std::size_t(m_phraseAt[end])] < 0; end = m_nextEnd[end]) {
            const auto phrase = std::size_t(m_phraseAt[end]);
            first[phrase] = i + 1 - m_lengths[phrase];
        }
    }
    for (const auto& [later, earlier] : m_copies)
        first[std::size_t(later)] = first[std::size_t(earlier)];
    return first;
}

} // namespace calvetta::service::bounce
