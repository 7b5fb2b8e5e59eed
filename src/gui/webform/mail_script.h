// The PHP script that the form posts to: it checks the visitor's address and mails the list a request
// in the form the service reads (subject: the list's keyword; body: "Email: " and one line per field),
// then sends the visitor to the result page.
#pragma once

#include "gui/webform/webform_state.h"

#include <QString>

namespace calvetta::storage {
struct CListRecord;
}

namespace calvetta::gui {

// A PHP string literal that holds the text as it stands.
QString PhpQuoted(const QString& text);

// The script, lines ending in LF. Every value from the list and the wizard is a PHP literal, and a
// posted value loses its line breaks before it goes into the mail, so a visitor can add no line or
// header to it.
QString PhpScript(const WebformState& form, const storage::CListRecord& list);
// Writes it at the form's script path, replacing a script of that name; false when it cannot.
bool WritePhpScript(const WebformState& form, const storage::CListRecord& list);

} // namespace calvetta::gui
