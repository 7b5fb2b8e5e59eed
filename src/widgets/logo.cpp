#include "widgets/logo.h"

#include <QPainter>
#include <QPainterPath>

namespace calvetta::widgets {

namespace {

const QColor kBadge(0x2a, 0x7f, 0x9e);
const QColor kFlap(0xf4, 0xb9, 0x42);

// The badge in the square `box`: a circle with a white envelope whose flap is the accent colour.
void PaintBadge(QPainter& painter, const QRectF& box)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBadge);
    painter.drawEllipse(box);
    const double w = box.width();
    const QRectF envelope(box.left() + w * 0.22, box.top() + w * 0.32, w * 0.56, w * 0.38);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(envelope, w * 0.03, w * 0.03);
    QPainterPath flap;
    flap.moveTo(envelope.topLeft());
    flap.lineTo(envelope.center().x(), envelope.top() + envelope.height() * 0.6);
    flap.lineTo(envelope.topRight());
    flap.closeSubpath();
    painter.setBrush(kFlap);
    painter.drawPath(flap);
    painter.restore();
}

} // namespace

QIcon LogoIcon()
{
    QIcon icon;
    for (const int size : {16, 22, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        PaintBadge(painter, QRectF(0, 0, size, size));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

LogoWidget::LogoWidget(const QString& name, QWidget* parent) : QWidget(parent), m_name(name)
{
    setObjectName(QStringLiteral("logo"));
    QFont font = this->font();
    font.setPointSizeF(font.pointSizeF() * 1.8);
    font.setBold(true);
    setFont(font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize LogoWidget::sizeHint() const
{
    const int height = fontMetrics().height() * 2;
    return {height + fontMetrics().horizontalAdvance(m_name) + height / 3, height};
}

void LogoWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int height = this->height();
    PaintBadge(painter, QRectF(2, 2, height - 4, height - 4));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(height + height / 6, 0, width() - height, height),
                     Qt::AlignVCenter | Qt::AlignLeft, m_name);
}

} // namespace calvetta::widgets
