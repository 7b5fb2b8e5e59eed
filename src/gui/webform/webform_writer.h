// Finishing the web form wizard: the mail script and the page with its form, written in an order that
// never leaves the administrator without their page.
#pragma once

#include "gui/webform/form_block.h"
#include "gui/webform/webform_state.h"

namespace calvetta::storage {
struct CListRecord;
}

namespace calvetta::gui {

// How far finishing came. Everything short of Written stopped at that step with what came before it
// done: an unreadable page or one without a placeholder has had nothing written; after a failed
// backup only the script is new; a page that could not be written is still the page it was, and its
// backup of this attempt is gone again.
enum class WebformOutcome
{
    Written,
    PageUnreadable,
    NoPlaceholder,
    ScriptUnwritable,
    BackupFailed,
    PageUnwritable,
};

// Reads the page, writes the script, copies the page to its backup (an existing backup is never
// replaced) and writes the page with its form.
WebformOutcome WriteWebform(const WebformState& form, const storage::CListRecord& list,
                            const CreditLinks& credit);

} // namespace calvetta::gui
