#include "reports/framework/korvane_logo.h"

#include <QPainter>
#include <QPainterPath>

namespace kv::reports {

QImage KorvaneLogo() {
    QImage image(33, 33, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A green field under a yellow sun, with the K of Korvane furrowed into it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2e, 0x7d, 0x32));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 32, 32), 5, 5);
    painter.setBrush(QColor(0xfb, 0xc0, 0x2d));
    painter.drawEllipse(QRectF(20, 4, 9, 9));
    QPen furrow(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(furrow);
    painter.drawLine(QPointF(9, 7), QPointF(9, 27));
    painter.drawLine(QPointF(22, 27), QPointF(10, 17));
    painter.drawLine(QPointF(10, 17), QPointF(18, 10));
    return image;
}

} // namespace kv::reports
