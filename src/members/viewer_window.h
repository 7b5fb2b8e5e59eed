// The member viewer's window: a tab for all, subscribed, removed and returned members, the table that
// reads them as it is scrolled, and, for a list with a member table of its own, adding, changing and
// deleting a member. A linked list's members are only shown.
#pragma once

#include "members/member_changes.h"
#include "members/member_model.h"
#include "members/member_pages.h"
#include "members/member_session.h"

#include <memory>
#include <optional>

#include <QDialog>

class QLabel;
class QPushButton;
class QTabBar;
class QTableView;

namespace calvetta::members {

class ViewerWindow : public QDialog
{
    Q_OBJECT

public:
    // `outside` is the linked list's own database, null for a regular list. The condition was checked
    // by MemberPages::Make before: the caller refuses one that is not accepted.
    ViewerWindow(MemberSession& session, const storage::CListRecord& list, ViewerTab tab, QString condition,
                 db::Connection* outside, QWidget* parent = nullptr);
    ~ViewerWindow() override;

    ViewerTab tab() const { return m_tab; }
    MemberModel* model() const { return m_model.get(); }

    void ShowTab(ViewerTab tab);
    void AddMember();
    void ChangeSelectedMember();
    void DeleteSelectedMember();

private:
    void ShowFirstPage();
    void ShowCount();
    // Reads the table again after a change was tried, and tells the main program when it was stored.
    void AfterChange(ChangeResult result);
    // The selected member's address, or nothing after the box that asks for a selection.
    std::optional<QString> SelectedAddress();
    // Runs the member dialog until the member is stored or the user gives up.
    void EditMember(const std::optional<MemberEntry>& existing);

    MemberSession& m_session;
    const storage::CListRecord& m_list;
    db::Connection* m_outside;
    QString m_condition;
    ViewerTab m_tab;
    std::unique_ptr<MemberPages> m_pages;
    std::unique_ptr<MemberModel> m_model;
    QTabBar* m_tabs = nullptr;
    QTableView* m_table = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_changeButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
};

} // namespace calvetta::members
