#include "wizard/pages/page_fields.h"

#include <QLabel>
#include <QVBoxLayout>

namespace calvetta::wizard {

QLabel* PageText(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* PageHint(QWidget* parent, const QString& text)
{
    QLabel* hint = PageText(parent, text);
    // Quieter than the text around it while the page is on; greyed with it while a worker runs.
    hint->setForegroundRole(QPalette::PlaceholderText);
    QPalette palette = hint->palette();
    palette.setColor(QPalette::Disabled, QPalette::PlaceholderText,
                     palette.color(QPalette::Disabled, QPalette::WindowText));
    hint->setPalette(palette);
    return hint;
}

void AddField(QVBoxLayout* layout, const QString& label, QWidget* field, const QString& hint)
{
    QWidget* parent = layout->parentWidget();
    QLabel* caption = PageText(parent, label);
    caption->setBuddy(field);
    layout->addWidget(caption);
    layout->addWidget(field);
    if (!hint.isEmpty())
        layout->addWidget(PageHint(parent, hint));
}

int SectionGap(const QWidget* page)
{
    return page->fontMetrics().height();
}

} // namespace calvetta::wizard
