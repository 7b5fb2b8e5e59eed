// The product's logo, drawn in code so that it is sharp at any scale: an envelope on a round badge in
// the desktop's highlight colour, and beside it the product name for the wide form.
#pragma once

#include <QIcon>
#include <QWidget>

namespace calvetta::widgets {

// The badge alone, for window icons and the About box.
QIcon LogoIcon();

// The badge and the name, as the main view shows it at the top right.
class LogoWidget : public QWidget
{
    Q_OBJECT

public:
    LogoWidget(const QString& name, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
};

} // namespace calvetta::widgets
