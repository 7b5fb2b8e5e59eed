#include "gui/webform/webform_writer.h"

#include "gui/webform/mail_script.h"
#include "gui/webform/page_rewrite.h"

#include <QFile>

namespace calvetta::gui {

WebformOutcome WriteWebform(const WebformState& form, const storage::CListRecord& list,
                            const CreditLinks& credit)
{
    const std::optional<QString> text = ReadFormPage(form.pagePath);
    if (!text)
        return WebformOutcome::PageUnreadable;
    // The page may have changed since it was chosen; a page that would get no form is not rewritten.
    const std::optional<QString> page = InsertForm(*text, FormBlock(form, credit));
    if (!page)
        return WebformOutcome::NoPlaceholder;

    if (!WritePhpScript(form, list))
        return WebformOutcome::ScriptUnwritable;
    // A copy, not a move: until the new page stands, the page stays where the web server has it.
    if (QFile::exists(form.backupPath) || !QFile::copy(form.pagePath, form.backupPath))
        return WebformOutcome::BackupFailed;
    if (!WriteWebFile(form.pagePath, *page)) {
        QFile::remove(form.backupPath);
        return WebformOutcome::PageUnwritable;
    }
    return WebformOutcome::Written;
}

} // namespace calvetta::gui
