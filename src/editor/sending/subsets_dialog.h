// "Define Subsets": builds the member condition of a mailing to part of a list. A standard list's
// condition is made from two rows of field, operator and value and the new-members switch, and cannot
// be typed; a linked list's condition is typed over its outside table's columns. The fixed part that
// the service puts in front of it is shown above it but is not part of it.
#pragma once

#include "editor/subset_condition.h"
#include "editor/window/editor_context.h"
#include "platform/database/connection.h"
#include "storage/list_record.h"

#include <array>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace calvetta::editor {

class SubsetsDialog : public QDialog
{
    Q_OBJECT
public:
    // `start` is the condition to begin with (may be empty); `database`, when given, counts the members
    // that a standard list's condition selects.
    SubsetsDialog(EditorContext& context, const storage::CListRecord& list, const QString& start,
                  db::Connection* database, QWidget* parent = nullptr);

    // The condition after OK: the last one built, or the starting one until a row was changed; what was
    // typed for a linked list.
    QString condition() const { return m_condition; }

    // OK, however the dialog is accepted: a linked list's typed condition is taken first.
    void accept() override;

private:
    struct RowControls
    {
        QComboBox* field = nullptr;
        QComboBox* op = nullptr;
        QLineEdit* value = nullptr;
    };

    void AddRowControls(int row, const QStringList& fields);
    void ValueEdited(QLineEdit* value);
    void Rebuild();
    void ShowMemberCount();
    void ShowMembers();

    EditorContext& m_context;
    const storage::CListRecord& m_list;
    db::Connection* m_database;
    bool m_linked;
    QString m_condition;

    std::array<RowControls, 2> m_rows;
    QCheckBox* m_newOnly = nullptr;
    QPushButton* m_showMembers = nullptr;
    QLabel* m_memberCount = nullptr;
    QLineEdit* m_conditionEdit = nullptr;
};

} // namespace calvetta::editor
