// Finds where each of a fixed set of phrases first occurs in a text, in one pass over the text
// whatever the number of phrases (Aho-Corasick with a full move table). The classifier asks hundreds
// of phrase questions of one report text; a search per phrase would read a large body hundreds of
// times.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>

namespace calvetta::service::bounce {

class PhraseAutomaton
{
public:
    // How the text's bytes are read: as they are, or folded as the contains-ignoring-case test folds
    // them (byte_text.h), in which case the phrases must be given folded.
    enum class Reading
    {
        Exact,
        Folded,
    };

    PhraseAutomaton() = default;
    PhraseAutomaton(const std::vector<QByteArray>& phrases, Reading reading);

    int PhraseCount() const { return static_cast<int>(m_lengths.size()); }
    // For each phrase, in the order given, where its first occurrence in the text starts; -1 when it
    // does not occur.
    std::vector<qsizetype> FirstOccurrences(QByteArrayView text) const;

private:
    using State = std::uint32_t;

    State Move(State state, unsigned char byte) const
    {
        return m_moves[std::size_t(state) * m_width + m_class[byte]];
    }

    std::array<std::uint16_t, 256> m_class{}; // bytes that occur in no phrase share class 0
    std::size_t m_width = 1;
    std::vector<State> m_moves;                // a row of m_width moves for every state
    std::vector<int> m_phraseAt;               // the phrase that ends at a state, or -1
    std::vector<State> m_nextEnd;              // the nearest state on the fail chain where one ends, or 0
    std::vector<qsizetype> m_lengths;          // of each phrase
    std::vector<std::pair<int, int>> m_copies; // a phrase given twice: (later index, first index)
};

} // namespace calvetta::service::bounce
