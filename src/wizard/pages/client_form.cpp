#include "wizard/pages/client_form.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>

namespace calvetta::wizard {

namespace {

QLabel* Hint(const QString& text)
{
    auto* hint = new QLabel(text);
    hint->setWordWrap(true);
    hint->setForegroundRole(QPalette::PlaceholderText);
    // Close under its field, and apart from the next one.
    hint->setContentsMargins(0, 0, 0, hint->fontMetrics().height() / 2);
    return hint;
}

} // namespace

QLabel* AddIntro(QBoxLayout& body, const QString& text, const char* objectName)
{
    auto* intro = new QLabel(text);
    intro->setObjectName(QLatin1String(objectName));
    intro->setWordWrap(true);
    body.addWidget(intro);
    return intro;
}

QGridLayout* NewClientForm(QBoxLayout& body)
{
    auto* form = new QGridLayout;
    form->setVerticalSpacing(2);
    form->setColumnStretch(1, 1);
    body.addLayout(form);
    return form;
}

void AddClientField(QGridLayout& form, const QString& label, QWidget* field, const QString& hint)
{
    auto* caption = new QLabel(label);
    caption->setBuddy(field);
    const int row = form.rowCount();
    form.addWidget(caption, row, 0);
    form.addWidget(field, row, 1);
    form.addWidget(Hint(hint), row + 1, 1);
}

} // namespace calvetta::wizard
