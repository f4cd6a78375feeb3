// The file-copy animation of the progress window.
#include "transfer/pocksync/forms/copy_animation.h"

#include <QPainter>
#include <QPainterPath>

namespace kv::pocksync {

namespace {

// Paints a sheet travelling between two folder icons, one frame at a time: a timer advances the
// shared frame counter and asks for a repaint, and paintEvent turns the counter into a position.
// Starting and stopping act on the timer and not on the counter, so a stopped animation resumes
// where it was.
void DrawFolder(QPainter& painter, const QRectF& box) {
    QPainterPath tab;
    tab.addRoundedRect(QRectF(box.left(), box.top() - 5, box.width() * 0.4, 8), 2, 2);
    painter.setPen(QPen(QColor(150, 110, 20), 1));
    painter.setBrush(QColor(240, 196, 80));
    painter.drawPath(tab);
    painter.drawRoundedRect(box, 3, 3);
}

} // namespace

TCopyAnimation::TCopyAnimation(QWidget* parent) : QWidget(parent) {
    setFixedSize(272, 50);
    timer_.setInterval(60);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Frames 0 and 34 are both drawn before the wrap; 35 frames of 60 ms make a round of about
        // 2.1 s.
        frame_ = frame_ >= LastFrame ? 0 : frame_ + 1;
        update();
    });
}

void TCopyAnimation::Play() {
    timer_.start();
}

void TCopyAnimation::Stop() {
    timer_.stop();
}

void TCopyAnimation::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawFolder(painter, QRectF(8, 18, 44, 28));
    DrawFolder(painter, QRectF(width() - 52, 18, 44, 28));
    // The sheet flies on an arc from the left folder to the right one.
    const double t = double(frame_) / LastFrame;
    const double x = 30 + t * (width() - 82);
    // 4t(1 - t) is 0 at both ends and 1 halfway: frame 17 gives t = 0.5, so x = 125 and y = 4,
    // against y = 22 at the ends.
    const double y = 22 - 18 * 4 * t * (1 - t);
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(x, y, 16, 20));
    painter.setPen(QPen(QColor(120, 140, 200), 1));
    for (int line = 0; line < 4; ++line)
        painter.drawLine(QPointF(x + 3, y + 5 + 4 * line), QPointF(x + 13, y + 5 + 4 * line));
}

} // namespace kv::pocksync
