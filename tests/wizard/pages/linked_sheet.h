// The new-list sheet on a linked list's pages, as the user finds it after the name, address, server and
// list-kind pages: NewListData filled in as those pages leave it, the sheet shown at the data-source
// page, and the clicks that the linked pages take.
#pragma once

#include "support/mail_servers.h"
#include "support/service_run.h"
#include "wizard/pages/data_source_page.h"
#include "wizard/pages/new_list_sheet.h"
#include "wizard/pages/wizard_world.h"

#include <functional>
#include <memory>

#include <QDialog>
#include <QListWidget>
#include <QTreeWidget>

namespace calvetta::testing {

// The list's name pages and its servers: no mailbox, and its mail sent through `sinkPort` without a
// login, as smtp-sink takes it.
void FillEarlierPages(wizard::NewListData& data, quint16 sinkPort);

// A PostgreSQL port on loopback that nobody listens on.
quint16 DeadPort();

class LinkedSheet
{
public:
    LinkedSheet(WizardWorld& world, quint16 sinkPort, int startPage = wizard::DataSourcePage);
    ~LinkedSheet();

    wizard::NewListSheet& sheet() { return *m_sheet; }
    wizard::NewListData& data() { return m_sheet->data(); }
    wizard::Wizard6& sourcePage();
    wizard::WizardPage& current();

    // Clicks the row of the data-source page's kind list: 0 Access file, 1 spreadsheet, 2 ODBC source.
    void ClickKind(int row);
    // Clicks a row of a list as the mouse does (with Ctrl: adds it to the selection).
    static void ClickRow(QListWidget& list, int row, Qt::KeyboardModifiers modifiers = {});
    static void ClickRow(QTreeWidget& list, int row);
    // Waits until the current page's worker has ended and the page is `page`.
    bool WaitFor(int page);
    // What the user was shown last, and how many boxes so far.
    const RecordingDialogs::Shown& LastShown() const;

private:
    WizardWorld& m_world;
    std::unique_ptr<wizard::NewListSheet> m_sheet;
};

// Answers the next modal dialog that opens (the ODBC source picker) with `answer` as soon as it is up.
void AnswerNextDialog(std::function<void(QDialog&)> answer);

} // namespace calvetta::testing
