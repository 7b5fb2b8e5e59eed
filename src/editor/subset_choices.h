// The recipients box of the scheduling: the all-members entry and the conditions of the list's history,
// sorted as the box shows them, the entry chosen, and what the subset builder and the reset button do
// to them. The box itself only shows these entries.
#pragma once

#include <QString>
#include <QStringList>

namespace calvetta::editor {

class SubsetChoices
{
public:
    // The all-members entry and the offered history (SubsetHistory::Offered), the all-members entry
    // chosen.
    SubsetChoices(QString allMembersEntry, const QStringList& offered);

    // Without regard to case, as a sorted box orders them.
    const QStringList& entries() const { return m_entries; }
    const QString& current() const { return m_current; }

    // Chooses an entry of the box; any other text is ignored.
    void Select(const QString& entry);
    void SelectAllMembers() { m_current = m_allMembers; }

    // The condition that the builder starts from: the chosen entry, trimmed, or empty for the
    // all-members entry.
    QString BuilderStart() const;

    // The builder ended with OK on `result`. A condition that is empty or the one it started from changes
    // nothing; any other takes the place of the entry that was edited (a history entry, never the
    // all-members entry) and is chosen.
    void TakeBuilderResult(const QString& result);

    // Leaves the all-members entry alone in the box, chosen. The history file keeps its conditions and
    // offers them again the next time.
    void Reset();

    // What the mailing goes to: ChosenCondition of the chosen entry.
    QString Condition() const;

private:
    void Add(const QString& entry);

    QString m_allMembers;
    QStringList m_entries;
    QString m_current;
};

} // namespace calvetta::editor
