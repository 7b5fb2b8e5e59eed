// The subset history of a list: the member conditions that its mailings went to, kept in send/<LISTID>
// of the data folder, one condition a line, oldest first, so that the scheduling offers them again.
#pragma once

#include <QString>
#include <QStringList>

namespace calvetta::editor {

// How many conditions of the history the scheduling offers: the oldest ones, in file order.
inline constexpr int kOfferedConditions = 100;

class SubsetHistory
{
public:
    // send/<LISTID> of the data folder.
    static QString PathFor(const QString& dataFolder, const QString& listId);

    // Replaces the conditions with the file's lines, each read whole and trimmed, empty lines left out.
    // A missing file is an empty history; false when the file is there but cannot be read (the history
    // is then empty).
    bool Load(const QString& path);

    // Replaces the file with the conditions; a crash leaves the old file or the new one.
    bool Save(const QString& path) const;

    // Appends the condition, trimmed, unless the history holds it already in the same case. False when
    // nothing was added, also for an empty condition.
    bool Add(const QString& condition);

    // The conditions that the scheduling offers.
    QStringList Offered() const { return m_conditions.mid(0, kOfferedConditions); }

    const QStringList& conditions() const { return m_conditions; }

private:
    QStringList m_conditions;
};

// The condition of the entry chosen in the scheduling: empty, for every member, only when the entry is
// the all-members entry itself; any other entry is its own condition, trimmed, even when it quotes the
// all-members text.
QString ChosenCondition(const QString& entry, const QString& allMembersEntry);

} // namespace calvetta::editor
