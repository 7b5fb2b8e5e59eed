// The pieces the pages are laid out from, so that every page reads alike: a paragraph of text, and a
// field with its label above (the label is the field's buddy, so its mnemonic reaches it) and a hint
// below in the smaller, quieter text of explanations.
#pragma once

#include "widgets/static_header.h"

class QLabel;
class QVBoxLayout;

namespace calvetta::wizard {

// A paragraph that wraps to the page's width.
QLabel* PageText(QWidget* parent, const QString& text);
// A hint under a field or a choice.
QLabel* PageHint(QWidget* parent, const QString& text);
// The label, the field and (when not empty) the hint, added to `layout` in that order.
void AddField(QVBoxLayout* layout, const QString& label, QWidget* field, const QString& hint = {});
// The space between two groups of a page, in the page's font.
int SectionGap(const QWidget* page);

} // namespace calvetta::wizard
