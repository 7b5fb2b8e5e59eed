#include "service/bounce/scanned_text.h"

#include "platform/phrase_automaton.h"
#include "service/bounce/byte_text.h"

#include <unordered_map>

namespace calvetta::service::bounce {
namespace {

// How a text is read: as it is, or folded as the contains-ignoring-case test folds it.
enum class Reading
{
    Exact,
    Folded,
};

// The scanned phrases, numbered, and the automata that find them, one for each reading; built once for
// the process.
class PhraseIndex
{
public:
    struct Side
    {
        std::unordered_map<std::string_view, int> numbers; // by each phrase as the tables give it
        PhraseAutomaton<char> automaton;

        // The phrase's number in the automaton, or -1 for a phrase outside the tables.
        int NumberOf(std::string_view phrase) const
        {
            const auto found = numbers.find(phrase);
            return found == numbers.end() ? -1 : found->second;
        }
    };

    static const PhraseIndex& Instance()
    {
        static const PhraseIndex index(ScannedPhrases());
        return index;
    }

    const Side& Of(Reading reading) const { return m_sides[reading == Reading::Folded]; }

private:
    explicit PhraseIndex(const std::vector<std::string_view>& phrases)
        : m_sides{MakeSide(phrases, Reading::Exact), MakeSide(phrases, Reading::Folded)}
    {}

    // The distinct phrases of the reading, each phrase as given numbered by its distinct form.
    static Side MakeSide(const std::vector<std::string_view>& phrases, Reading reading)
    {
        Side side;
        std::vector<QByteArray> distinct;
        std::unordered_map<std::string, int> numberOf;
        for (const std::string_view phrase : phrases) {
            const QByteArray key =
                reading == Reading::Folded ? FoldedForContains(View(phrase)) : View(phrase).toByteArray();
            const auto [at, added] = numberOf.try_emplace(key.toStdString(), int(distinct.size()));
            if (added)
                distinct.push_back(key);
            side.numbers.emplace(phrase, at->second);
        }
        side.automaton = PhraseAutomaton<char>(std::vector<QByteArrayView>(distinct.begin(), distinct.end()),
                                               reading == Reading::Folded ? FoldForContains : nullptr);
        return side;
    }

    Side m_sides[2];
};

} // namespace

qsizetype ScannedText::First(std::string_view phrase, bool noCase) const
{
    const Reading reading = noCase ? Reading::Folded : Reading::Exact;
    const PhraseIndex::Side& side = PhraseIndex::Instance().Of(reading);
    Answers& answers = m_answers[noCase];
    if (const int number = side.NumberOf(phrase); number >= 0) {
        if (!answers.scanned)
            answers.scanned = side.automaton.FirstOccurrences(m_bytes);
        return (*answers.scanned)[std::size_t(number)];
    }
    if (const auto known = answers.others.find(phrase); known != answers.others.end())
        return known->second;
    const qsizetype at =
        noCase ? Folded().indexOf(FoldedForContains(View(phrase))) : m_bytes.indexOf(View(phrase));
    return answers.others.emplace(std::string(phrase), at).first->second;
}

const QByteArray& ScannedText::Folded() const
{
    if (!m_folded)
        m_folded = FoldedForContains(m_bytes);
    return *m_folded;
}

bool ScannedText::Contains(std::string_view phrase) const
{
    return First(phrase, false) >= 0;
}

qsizetype ScannedText::IndexOfNoCase(std::string_view phrase, qsizetype from) const
{
    const qsizetype first = First(phrase, true);
    if (first < 0 || first >= from)
        return first;
    return Folded().indexOf(FoldedForContains(View(phrase)), from);
}

std::optional<std::string_view> ScannedText::FindPhrase(BouncePhraseTable list) const
{
    for (const std::string_view phrase : list) {
        if (ContainsNoCase(phrase))
            return phrase;
    }
    return std::nullopt;
}

bool ScannedText::ContainsAnyExact(BouncePhraseTable list) const
{
    for (const std::string_view phrase : list) {
        if (Contains(phrase))
            return true;
    }
    return false;
}

} // namespace calvetta::service::bounce
