// The viewer's table of members: it holds the pages read so far and reads the next one when the view
// scrolls to the end of them, so that only what has been looked at is ever fetched.
#pragma once

#include "members/member_pages.h"
#include "storage/language.h"

#include <QAbstractTableModel>
#include <QLocale>

namespace calvetta::members {

class MemberModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int kPageSize = 200;

    // Columns: the address, the status, the date of the last change, then the list's fields.
    enum Column
    {
        AddressColumn = 0,
        StatusColumn = 1,
        ChangedColumn = 2,
        FirstFieldColumn = 3,
    };

    // Dates are shown in `locale`, the loaded language's.
    MemberModel(const MemberPages& pages, const storage::LanguageTexts& texts, QLocale locale,
                QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    const MemberEntry& entry(int row) const { return m_entries.at(static_cast<std::size_t>(row)); }
    // Forgets what was read and starts again from the first member, as after a change.
    void Reload();
    // How many members have been read so far.
    int fetched() const { return static_cast<int>(m_entries.size()); }

    // The word for a member status.
    static QString StatusText(const storage::LanguageTexts& texts, std::int32_t status);

Q_SIGNALS:
    // A page could not be read; the table shows what it had.
    void readFailed(const QString& reason);

private:
    const MemberPages& m_pages;
    const storage::LanguageTexts& m_texts;
    QLocale m_locale;
    std::vector<MemberEntry> m_entries;
    bool m_atEnd = false;
};

} // namespace calvetta::members
