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
    // The pages, in the order of the page table:
}

} // namespace calvetta::wizard
