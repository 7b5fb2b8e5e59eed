// The field list of a regular list's custom-fields page: "EMAIL" first and for good, then the names
// of the custom fields in the order the user gives them. At most fifteen custom fields fit.
#pragma once

#include <QString>
#include <QStringList>

namespace calvetta::wizard {

class CustomFieldList
{
public:
    enum class Added
    {
        Yes,
        Nothing, // the name came out empty
        Full,    // fifteen fields are there already
    };

    static inline const QString kEmail = QStringLiteral("EMAIL");
    static constexpr int kMostEntries = 16; // "EMAIL" and fifteen fields

    // A name as the list takes it: "EMAIL" and brackets removed, trimmed, blanks made "_".
    static QString CleanName(const QString& typed);

    Added Add(const QString& typed);
    // False for "EMAIL", which stays; out-of-range indexes change nothing and give true.
    bool Remove(int index);
    // The entry's new index; "EMAIL" keeps its place and nothing moves above it.
    int MoveUp(int index);
    int MoveDown(int index);

    const QStringList& entries() const { return m_entries; }
    // What the summary and the list row take: every entry but "EMAIL", in list order.
    QStringList CustomFields() const;

private:
    QStringList m_entries{kEmail, QStringLiteral("Name")};
};

} // namespace calvetta::wizard
