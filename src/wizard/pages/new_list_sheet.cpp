#include "wizard/pages/new_list_sheet.h"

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

    // The mailbox, the handling of its messages, and the outgoing server.

    // A regular list: its custom fields and its summary.

    // A linked list: its source, table, columns and summary.
}

} // namespace calvetta::wizard
