// The block that takes the place of the placeholder in the administrator's page: a start comment, the
// style sheet, the form in one of its two layouts and an end comment. Every text that the administrator
// typed is written escaped, so a caption with markup shows as typed and cannot change the page.
#pragma once

#include "gui/webform/webform_state.h"

#include <QDate>
#include <QString>

namespace calvetta::storage {
class LanguageTexts;
}

namespace calvetta::gui {

// The last row of the form: the two links and the second one's caption.
struct CreditLinks
{
    QString makerAddress, productAddress, caption;
};

// The caption changes with the day of the month: the third text on days divisible by 3, else the
// second on even days, else the first.
CreditLinks CreditLinksOf(const storage::LanguageTexts& texts, QDate day);

QString WriteStyle(const WebformState& form);
// The form, posting to the script name: labels beside the inputs, or above them.
QString WriteTableForm(const WebformState& form, const CreditLinks& credit);
QString WriteStackedForm(const WebformState& form, const CreditLinks& credit);
// Comment, style, the form in the chosen layout, comment: what replaces the placeholder.
QString FormBlock(const WebformState& form, const CreditLinks& credit);

} // namespace calvetta::gui
