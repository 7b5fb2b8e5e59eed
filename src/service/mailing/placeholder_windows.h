// Filling a large body in without reading all of it for every recipient. The placeholders of a mailing
// are plain texts replaced one after the other, each in all its occurrences, in the text the earlier ones
// left, so a value may complete a later placeholder with the bytes around it. Each replacement reaches at
// most one placeholder's length less one into the untouched bytes next to what the replacements before it
// changed. A stretch further than (number of placeholders x longest placeholder) from every place where a
// placeholder stood at the start is therefore never touched: only the windows around those places are
// filled for each recipient, and the result is the same bytes as filling the whole body.
#pragma once

#include <vector>

#include <QByteArray>
#include <QByteArrayList>

namespace calvetta::service {

struct BodyReplacement
{
    QByteArray token;
    QByteArray value;
};
using BodyReplacements = std::vector<BodyReplacement>;

// Each replacement in turn, in all its occurrences from left to right, in the text the earlier ones
// left. An empty token replaces nothing.
void ApplyReplacements(QByteArray& text, const BodyReplacements& replacements);

class PlaceholderWindows
{
public:
    PlaceholderWindows() = default;
    // Locates every occurrence of every token in the body, once.
    PlaceholderWindows(QByteArray body, const QByteArrayList& tokens);

    // `head` followed by the body with the replacements applied; their tokens must be among those given
    // on locating. The body is copied once, straight behind the head.
    QByteArray Fill(const BodyReplacements& replacements, QByteArray head = {}) const;

    const QByteArray& Body() const { return m_body; }
    // The bytes that Fill searches; the rest is copied as it stands.
    qsizetype WindowBytes() const;

private:
    struct Window
    {
        qsizetype begin = 0;
        qsizetype end = 0;
    };

    QByteArray m_body;
    std::vector<Window> m_windows; // in order, apart from one another
};

} // namespace calvetta::service
