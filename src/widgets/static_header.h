// The heading of every dialog and page: one line of text in the heading font, in the colour of the
// window's text, on the parent's background.
#pragma once

#include <QLabel>

namespace calvetta::widgets {

class StaticHeader : public QLabel
{
    Q_OBJECT

public:
    explicit StaticHeader(const QString& text = {}, QWidget* parent = nullptr);
};

} // namespace calvetta::widgets
