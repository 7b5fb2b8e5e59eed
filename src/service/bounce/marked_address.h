// Reads the address that a report writes after a recipient marker: past blanks, a quoted display name
// or a '*', the word up to the next blank (taken from the angle brackets that follow when the word
// holds no '@'), cleaned of the quotes, brackets and separators around it.
//
// One reader serves all the markers of one report text, and keeps what it read: an address by the
// position it was read from, and each stretch of text that it searched for a '<'. So the markers of
// one long line do not each read that line again, and a hostile body costs time in step with its size.
#pragma once

#include <map>

#include <QByteArray>
#include <QByteArrayView>

namespace calvetta::service::bounce {

class MarkedAddressReader
{
public:
    explicit MarkedAddressReader(QByteArrayView text) : m_text(text) {}

    // The address that follows `cursor`; empty when what follows holds no '@'.
    QByteArray AddressAfter(qsizetype cursor);

private:
    QByteArray Read(qsizetype cursor);
    // The first '<', CR or LF at or after `from`, or the text's end.
    qsizetype NextBracketOrLineEnd(qsizetype from);
    QByteArray Slice(qsizetype from, qsizetype to) const;

    QByteArrayView m_text;
    std::map<qsizetype, QByteArray> m_read;    // by the cursor it was read from
    std::map<qsizetype, qsizetype> m_searched; // start -> the first '<', CR or LF at or after it
};

} // namespace calvetta::service::bounce
