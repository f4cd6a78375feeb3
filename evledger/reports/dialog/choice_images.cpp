/*
 * Paints the tree's choice icons on transparent pixmaps: Draw makes one icon for an image index,
 * and ChoiceImages returns them in index order, so that an index picks its own icon.
 */
#include "evledger/reports/dialog/choice_images.h"

#include <QPainter>
#include <QPixmap>

namespace kv {

namespace {

QIcon Draw(int image) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor frame = image == 3 ? QColor(160, 160, 160) : QColor(40, 40, 40);
    // The sheet behind is painted first so that the front box, drawn next, covers part of it.
    if (image == 1) {
        p.setPen(QPen(frame, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 10, 10));
    }
    p.setPen(QPen(frame, 1));
    p.setBrush(image == 3 ? QColor(225, 225, 225) : QColor(Qt::white));
    p.drawRect(image == 1 ? QRectF(1.5, 4.5, 10, 10) : QRectF(2.5, 2.5, 11, 11));
    if (image == 0 || image == 1) {
        // The tick moves with the front box of the stack: its first point goes from (4.5, 8) to
        // (3.5, 10).
        const double dx = image == 1 ? -1 : 0;
        const double dy = image == 1 ? 2 : 0;
        p.setPen(QPen(QColor(0x2e, 0x7d, 0x32), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(
            QPolygonF({QPointF(4.5 + dx, 8 + dy), QPointF(7 + dx, 10.5 + dy), QPointF(11.5 + dx, 5 + dy)}));
    } else if (image == 3) {
        p.setPen(QPen(QColor(140, 140, 140), 2));
        p.drawLine(QPointF(5, 8), QPointF(11, 8));
    }
    return QIcon(pixmap);
}

} // namespace

std::array<QIcon, 4> ChoiceImages() {
    return {Draw(0), Draw(1), Draw(2), Draw(3)};
}

} // namespace kv
