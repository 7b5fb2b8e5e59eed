// A text of one classification (the report text, a subject, a body) with its phrase questions
// answered from one pass: every phrase of the tables (ScannedPhrases) is found, exact and ignoring
// case, the first time the text is asked about one, so hundreds of questions read a large body twice
// in all. A phrase outside the tables is sought once and its answer kept.
//
// The comparisons are those of byte_text.h.
#pragma once

#include "service/bounce/phrase_tables.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QByteArray>

namespace calvetta::service::bounce {

class ScannedText
{
public:
    ScannedText() = default;
    explicit ScannedText(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    const QByteArray& Bytes() const { return m_bytes; }
    bool IsEmpty() const { return m_bytes.isEmpty(); }

    bool Contains(std::string_view phrase) const;
    bool ContainsNoCase(std::string_view phrase) const { return First(phrase, true) >= 0; }
    // Where the first occurrence of the phrase at or after `from` starts, ignoring case; -1 for none.
    qsizetype IndexOfNoCase(std::string_view phrase, qsizetype from = 0) const;

    // findPhrase: the first phrase of the list, in list order, that the text contains ignoring case.
    std::optional<std::string_view> FindPhrase(BouncePhraseTable list) const;
    // Whether the text contains some phrase of the list in exact case.
    bool ContainsAnyExact(BouncePhraseTable list) const;

private:
    // Where the phrase first occurs, exact or ignoring case.
    qsizetype First(std::string_view phrase, bool noCase) const;
    const QByteArray& Folded() const;

    // The answers of one reading, exact or ignoring case.
    struct Answers
    {
        std::optional<std::vector<qsizetype>> scanned;        // every scanned phrase, on the first question
        std::map<std::string, qsizetype, std::less<>> others; // phrases outside the tables, sought once each
    };

    QByteArray m_bytes;
    mutable Answers m_answers[2]; // exact, ignoring case
    mutable std::optional<QByteArray> m_folded;
};

} // namespace calvetta::service::bounce
