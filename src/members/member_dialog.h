// One member's address, status and field values, as the viewer adds or changes it. The dialog only
// gathers them; the viewer stores them and says what was wrong.
#pragma once

#include "members/member_changes.h"
#include "storage/language.h"

#include <vector>

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace calvetta::members {

class MemberDialog : public QDialog
{
    Q_OBJECT

public:
    MemberDialog(const storage::LanguageTexts& texts, const QStringList& fieldNames,
                 const MemberInput& member, bool adding, QWidget* parent = nullptr);

    MemberInput member() const;

private:
    QLineEdit* m_address = nullptr;
    QComboBox* m_status = nullptr;
    std::vector<QLineEdit*> m_fields;
};

} // namespace calvetta::members
