// The images the suite's controls share: the blue caption gradient and the suite's mouse cursor.
#include "framework/controls/shared_bitmaps.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <limits>

#include "framework/controls/suite_palette.h"

namespace kv {

namespace {

constexpr int FirstCaptionShade = 1;
constexpr int LastCaptionShade = 13;
constexpr uint32_t CaptionLeft = 0x285087;
constexpr uint32_t CaptionTopRight = 0x8093B0;

int Channel(uint32_t rgb, int shift) {
    return static_cast<int>((rgb >> shift) & 0xFF);
}

// The caption shade nearest to a colour, so the gradient keeps to the table's blues.
QRgb NearestCaptionShade(double r, double g, double b) {
    const auto& table = SuiteColorTable();
    double best = std::numeric_limits<double>::max();
    uint32_t chosen = table[FirstCaptionShade];
    for (int i = FirstCaptionShade; i <= LastCaptionShade; ++i) {
        const uint32_t c = table[static_cast<size_t>(i)];
        const double dr = Channel(c, 16) - r;
        const double dg = Channel(c, 8) - g;
        const double db = Channel(c, 0) - b;
        const double distance = dr * dr + dg * dg + db * db;
        if (distance < best) {
            best = distance;
            chosen = c;
        }
    }
    return 0xFF000000u | chosen;
}

QImage MakeCaptionBitmap() {
    QImage image(CaptionBitmapWidth, CaptionBitmapHeight, QImage::Format_RGB32);
    for (int y = 0; y < CaptionBitmapHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The right end lightens towards the top, so the lightest shade is the top-right corner.
        const double reach = 1.0 - 0.25 * y / (CaptionBitmapHeight - 1);
        for (int x = 0; x < CaptionBitmapWidth; ++x) {
            const double t = reach * x / (CaptionBitmapWidth - 1);
            const auto mix = [t](int shift) {
                return Channel(CaptionLeft, shift) +
                       t * (Channel(CaptionTopRight, shift) - Channel(CaptionLeft, shift));
            };
            line[x] = NearestCaptionShade(mix(16), mix(8), mix(0));
        }
    }
    return image;
}

// A white hand in a black outline pointing up; the tip of the finger is the hot spot.
QPixmap MakeHandPixmap() {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    QPainterPath hand;
    hand.addRoundedRect(QRectF(8, 1, 5, 16), 2.5, 2.5); // the pointing finger
    hand.addRoundedRect(QRectF(12, 8, 4, 9), 2, 2);     // folded fingers
    hand.addRoundedRect(QRectF(15, 9, 4, 8), 2, 2);
    hand.addRoundedRect(QRectF(18, 10, 4, 7), 2, 2);
    hand.addRoundedRect(QRectF(8, 14, 14, 13), 4, 4); // the palm
    hand.addRoundedRect(QRectF(3, 13, 7, 4), 2, 2);   // the thumb
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(hand.simplified());
    p.end();
    return QPixmap::fromImage(image);
}

} // namespace

QImage CaptionBitmap() {
    static const QImage bitmap = MakeCaptionBitmap();
    return bitmap;
}

QCursor SuiteCursor() {
    return QCursor(MakeHandPixmap(), 10, 1);
}

} // namespace kv
