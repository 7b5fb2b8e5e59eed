#include "service/mailing/placeholder_windows.h"

#include <algorithm>

namespace calvetta::service {

void ApplyReplacements(QByteArray& text, const BodyReplacements& replacements)
{
    for (const BodyReplacement& replacement : replacements)
        if (!replacement.token.isEmpty())
            text.replace(replacement.token, replacement.value);
}

PlaceholderWindows::PlaceholderWindows(QByteArray body, const QByteArrayList& tokens)
    : m_body(std::move(body))
{
    qsizetype longest = 0;
    qsizetype count = 0;
    for (const QByteArray& token : tokens) {
        if (token.isEmpty())
            continue;
        longest = std::max(longest, token.size());
        ++count;
    }
    const qsizetype margin = count * longest;

    std::vector<Window> found;
    for (const QByteArray& token : tokens) {
        if (token.isEmpty())
            continue;
        for (qsizetype at = m_body.indexOf(token); at >= 0; at = m_body.indexOf(token, at + 1))
            found.push_back(
                {std::max<qsizetype>(0, at - margin), std::min(m_body.size(), at + token.size() + margin)});
    }
    std::sort(found.begin(), found.end(), [](const Window& a, const Window& b) { return a.begin < b.begin; });
    for (const Window& window : found) {
        if (!m_windows.empty() && window.begin <= m_windows.back().end)
            m_windows.back().end = std::max(m_windows.back().end, window.end);
        else
            m_windows.push_back(window);
    }
}

QByteArray PlaceholderWindows::Fill(const BodyReplacements& replacements, QByteArray head) const
{
    if (head.isEmpty() && m_windows.empty())
        return m_body; // shared, not copied
    QByteArray out = std::move(head);
    out.reserve(out.size() + m_body.size() + WindowBytes());
    qsizetype copied = 0;
    for (const Window& window : m_windows) {
        out.append(m_body.constData() + copied, window.begin - copied);
        QByteArray filled = m_body.mid(window.begin, window.end - window.begin);
        ApplyReplacements(filled, replacements);
        out.append(filled);
        copied = window.end;
    }
    out.append(m_body.constData() + copied, m_body.size() - copied);
    return out;
}

qsizetype PlaceholderWindows::WindowBytes() const
{
    qsizetype bytes = 0;
    for (const Window& window : m_windows)
        bytes += window.end - window.begin;
    return bytes;
}

} // namespace calvetta::service
