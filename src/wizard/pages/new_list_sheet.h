// The new-list sheet: thirteen pages in the order of its page table, and what they gather. Each page
// reads and writes its part of NewListData as the user changes it, so that a page shown again, and the
// summary pages, see the values of the others; nothing reaches the database, a settings file or the
// command file before a Finish.
//
// Paths through the sheet: 0-1-2-3-4-5-6-7 for a regular list, 0-1-2-3-4-5-8-9-10-11-12 for a linked
// one; a list without an incoming server skips page 3 both ways.
#pragma once

#include "wizard/custom_fields.h"
#include "wizard/list_draft.h"
#include "wizard/outside_source.h"
#include "wizard/pages/wizard_sheet.h"
#include "wizard/provider_detection.h"
#include "wizard/wizard_context.h"

#include <memory>

namespace calvetta::wizard {

enum NewListPage : int
{
    ListNamePage = 0,       // name and description
    ListAddressPage = 1,    // address, sender name, provider detection
    IncomingServerPage = 2, // the mailbox and its login test
    IncomingHandlingPage = 3,
    OutgoingServerPage = 4, // the SMTP server and its probe
    ListKindPage = 5,       // regular or linked
    CustomFieldsPage = 6,
    RegularSummaryPage = 7, // Finish creates the regular list
    DataSourcePage = 8,
    SourceTablePage = 9,
    EmailColumnPage = 10,
    FurtherColumnsPage = 11,
    LinkedSummaryPage = 12, // Finish creates the linked list
};

struct NewListData
{
    NewListData();

    WizardContext servers; // the incoming and outgoing pages, also filled by detection
    ListDraft draft;       // everything else that the list row takes
    bool autodetect = true;
    CustomFieldList fields;
    ColumnChoice columns;
    int emailColumn = -1; // its row on the e-mail column page; -1 for none
    // The name look-up of provider detection; a test puts its own in before the sheet is shown.
    std::unique_ptr<HostResolver> resolver;
    // The identifier of a list made by a Finish, for what comes after.
    QString createdListId, createdMemberTable;
};

class NewListSheet final : public WizardSheet
{
    Q_OBJECT

public:
    explicit NewListSheet(WizardRun& run, QWidget* parent = nullptr);
    ~NewListSheet() override { StopWorkers(); }

    NewListData& data() { return m_data; }

private:
    NewListData m_data;
};

} // namespace calvetta::wizard
