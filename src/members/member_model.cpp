#include "members/member_model.h"

#include "storage/records.h"
#include "texts/members_texts.h"

#include <QDateTime>
#include <QLocale>

namespace calvetta::members {

MemberModel::MemberModel(const MemberPages& pages, const storage::LanguageTexts& texts, QLocale locale,
                         QObject* parent)
    : QAbstractTableModel(parent), m_pages(pages), m_texts(texts), m_locale(std::move(locale))
{}

int MemberModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : fetched();
}

int MemberModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FirstFieldColumn + static_cast<int>(m_pages.fieldNames().size());
}

QString MemberModel::StatusText(const storage::LanguageTexts& texts, std::int32_t status)
{
    switch (static_cast<storage::MemberStatus>(status)) {
    case storage::MemberStatus::Active:
        return texts[Text::StatusSubscribed];
    case storage::MemberStatus::Removed:
        return texts[Text::StatusRemoved];
    case storage::MemberStatus::Returned:
        return texts[Text::StatusReturned];
    case storage::MemberStatus::AwaitingConfirmation:
        return texts[Text::StatusAwaitingConfirmation];
    case storage::MemberStatus::Pending:
        return texts[Text::StatusPending];
    }
    return QString::number(status);
}

QVariant MemberModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= fetched())
        return {};
    const MemberEntry& member = entry(index.row());
    switch (index.column()) {
    case AddressColumn:
        return member.address;
    case StatusColumn:
        return StatusText(m_texts, member.status);
    case ChangedColumn:
        if (member.changed == 0)
            return QString();
        return m_locale.toString(QDateTime::fromSecsSinceEpoch(member.changed), QLocale::ShortFormat);
    default:
        return member.fields.value(index.column() - FirstFieldColumn);
    }
}

QVariant MemberModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case AddressColumn:
        return m_texts[Text::ColumnAddress];
    case StatusColumn:
        return m_texts[Text::ColumnStatus];
    case ChangedColumn:
        return m_texts[Text::ColumnChanged];
    default:
        return m_pages.fieldNames().value(section - FirstFieldColumn);
    }
}

bool MemberModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_atEnd;
}

void MemberModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    std::vector<MemberEntry> page;
    try {
        page = m_pages.Page(m_entries.empty() ? std::nullopt : std::optional(m_entries.back().address),
                            kPageSize);
    } catch (const db::DatabaseError& error) {
        m_atEnd = true;
        Q_EMIT readFailed(error.message());
        return;
    }
    m_atEnd = static_cast<int>(page.size()) < kPageSize;
    if (page.empty())
        return;
    beginInsertRows({}, fetched(), fetched() + static_cast<int>(page.size()) - 1);
    for (MemberEntry& member : page)
        m_entries.push_back(std::move(member));
    endInsertRows();
}

void MemberModel::Reload()
{
    beginResetModel();
    m_entries.clear();
    m_atEnd = false;
    endResetModel();
}

} // namespace calvetta::members
