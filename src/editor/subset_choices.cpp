#include "editor/subset_choices.h"

#include "editor/subset_history.h"

#include <algorithm>

namespace calvetta::editor {

SubsetChoices::SubsetChoices(QString allMembersEntry, const QStringList& offered)
    : m_allMembers(std::move(allMembersEntry))
{
    Reset();
    for (const QString& condition : offered)
        Add(condition);
}

void SubsetChoices::Select(const QString& entry)
{
    if (m_entries.contains(entry))
        m_current = entry;
}

QString SubsetChoices::BuilderStart() const
{
    return ChosenCondition(m_current, m_allMembers);
}

void SubsetChoices::TakeBuilderResult(const QString& result)
{
    const QString start = BuilderStart();
    const QString condition = result.trimmed();
    if (condition.isEmpty() || condition == start)
        return;
    if (!start.isEmpty())
        m_entries.removeOne(m_current);
    Add(condition);
    m_current = condition;
}

void SubsetChoices::Reset()
{
    m_entries = {m_allMembers};
    m_current = m_allMembers;
}

QString SubsetChoices::Condition() const
{
    return ChosenCondition(m_current, m_allMembers);
}

void SubsetChoices::Add(const QString& entry)
{
    // One entry a text: choosing it twice would send to the same members.
    if (m_entries.contains(entry))
        return;
    const auto at =
        std::upper_bound(m_entries.begin(), m_entries.end(), entry, [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
    m_entries.insert(at, entry);
}

} // namespace calvetta::editor
