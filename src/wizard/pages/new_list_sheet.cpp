#include "wizard/pages/new_list_sheet.h"

#include "wizard/pages/custom_fields_page.h"
#include "wizard/pages/data_source_page.h"
#include "wizard/pages/email_column_page.h"
#include "wizard/pages/further_columns_page.h"
#include "wizard/pages/incoming_handling_page.h"
#include "wizard/pages/incoming_server_page.h"
#include "wizard/pages/linked_summary_page.h"
#include "wizard/pages/list_address_page.h"
#include "wizard/pages/list_kind_page.h"
#include "wizard/pages/list_name_page.h"
#include "wizard/pages/outgoing_server_page.h"
#include "wizard/pages/regular_summary_page.h"
#include "wizard/pages/source_table_page.h"

namespace calvetta::wizard {

// A list that never shows the handling page (it has no incoming server) is written with these.
NewListData::NewListData() : resolver(std::make_unique<SystemResolver>())
{
    draft.processIncoming = false;
    draft.subscribeKeyword = QStringLiteral("Subscribe");
    draft.removeKeyword = QStringLiteral("Remove");
    draft.otherMail = storage::OtherMail::Leave;
}

NewListSheet::NewListSheet(WizardRun& run, QWidget* parent)
    : WizardSheet(run, Text::NewListSheetTitle, "newListSheet", parent)
{
    // The name, the address with provider detection, and the kind of list.
    AddPage(ListNamePage, new Wizard1(run, m_data));
    AddPage(ListAddressPage, new Wizard2(run, m_data));
    AddPage(ListKindPage, new Wizard4(run, m_data));

    // The mailbox, the handling of its messages, and the outgoing server.
    AddPage(IncomingServerPage, new Wizard3(run, m_data));
    AddPage(IncomingHandlingPage, new Wizard30(run, m_data));
    AddPage(OutgoingServerPage, new Wizard3a(run, m_data));

    // A regular list: its custom fields and its summary.
    AddPage(CustomFieldsPage, new Wizard40(run, m_data));
    AddPage(RegularSummaryPage, new Wizard5(run, m_data));

    // A linked list: its source, table, columns and summary.
    AddPage(DataSourcePage, new Wizard6(run, m_data));
    AddPage(SourceTablePage, new Wizard7(run, m_data));
    AddPage(EmailColumnPage, new Wizard8(run, m_data));
    AddPage(FurtherColumnsPage, new Wizard10(run, m_data));
    AddPage(LinkedSummaryPage, new Wizard11(run, m_data));
}

} // namespace calvetta::wizard
