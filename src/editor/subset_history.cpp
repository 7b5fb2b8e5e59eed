#include "editor/subset_history.h"

#include "platform/text_file.h"

#include <QDir>
#include <QFileInfo>

namespace calvetta::editor {

QString SubsetHistory::PathFor(const QString& dataFolder, const QString& listId)
{
    return QDir(QDir(dataFolder).filePath(QStringLiteral("send"))).filePath(listId);
}

bool SubsetHistory::Load(const QString& path)
{
    m_conditions.clear();
    if (!QFileInfo::exists(path))
        return true;
    // Lines are read whole: a long condition cut into pieces would become several wrong ones.
    const std::optional<QStringList> lines = ReadTextLines(path);
    if (!lines)
        return false;
    for (const QString& line : *lines)
        if (const QString condition = line.trimmed(); !condition.isEmpty())
            m_conditions << condition;
    return true;
}

bool SubsetHistory::Save(const QString& path) const
{
    return WriteTextLines(path, m_conditions);
}

bool SubsetHistory::Add(const QString& condition)
{
    const QString trimmed = condition.trimmed();
    if (trimmed.isEmpty() || m_conditions.contains(trimmed, Qt::CaseSensitive))
        return false;
    m_conditions << trimmed;
    return true;
}

QString ChosenCondition(const QString& entry, const QString& allMembersEntry)
{
    const QString trimmed = entry.trimmed();
    return trimmed == allMembersEntry.trimmed() ? QString() : trimmed;
}

} // namespace calvetta::editor
