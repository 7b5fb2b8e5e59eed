// The custom-fields page's rules. Duplicates are let through: the member table names its columns by
// position, TAVO_F0 onwards, so two fields of one name still hold two values.
#include "wizard/custom_fields.h"

namespace calvetta::wizard {

QString CustomFieldList::CleanName(const QString& typed)
{
    QString name = typed;
    name.remove(kEmail, Qt::CaseSensitive).remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    return name.trimmed().replace(QLatin1Char(' '), QLatin1Char('_'));
}

CustomFieldList::Added CustomFieldList::Add(const QString& typed)
{
    const QString name = CleanName(typed);
    if (name.isEmpty())
        return Added::Nothing;
    if (m_entries.size() >= kMostEntries)
        return Added::Full;
    m_entries << name;
    return Added::Yes;
}

bool CustomFieldList::Remove(int index)
{
    if (index < 0 || index >= m_entries.size())
        return true;
    if (m_entries.at(index) == kEmail)
        return false;
    m_entries.removeAt(index);
    return true;
}

int CustomFieldList::MoveUp(int index)
{
    if (index < 2 || index >= m_entries.size())
        return index;
    m_entries.swapItemsAt(index, index - 1);
    return index - 1;
}

int CustomFieldList::MoveDown(int index)
{
    if (index < 1 || index >= m_entries.size() - 1)
        return index;
    m_entries.swapItemsAt(index, index + 1);
    return index + 1;
}

QStringList CustomFieldList::CustomFields() const
{
    QStringList fields;
    for (const QString& entry : m_entries)
        if (entry != kEmail)
            fields << entry;
    return fields;
}

} // namespace calvetta::wizard
