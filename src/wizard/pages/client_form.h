// The layout that the client sheet's pages share: a field with its label on the left and a line of
// explanation below it, and paragraphs of plain text.
#pragma once

#include <QString>

class QBoxLayout;
class QGridLayout;
class QLabel;
class QWidget;

namespace calvetta::wizard {

QLabel* AddIntro(QBoxLayout& body, const QString& text, const char* objectName);
QGridLayout* NewClientForm(QBoxLayout& body);
// The label takes `field` as its buddy, so that its accelerator reaches the field.
void AddClientField(QGridLayout& form, const QString& label, QWidget* field, const QString& hint);

} // namespace calvetta::wizard
