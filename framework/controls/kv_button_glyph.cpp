// The picture of a speed button.
#include "framework/controls/kv_button_glyph.h"

namespace kv {

// A null image means "not made yet" to StateImage, which then cuts it again from source_.
void TKvButtonGlyph::Invalidate() {
    for (QImage& image : images_)
        image = QImage();
}

void TKvButtonGlyph::SetGlyph(const QImage& bitmap) {
    Invalidate();
    // StateImage walks the scan lines as QRgb values, which needs this 32-bit format.
    source_ = bitmap.convertToFormat(QImage::Format_ARGB32);
    if (!bitmap.isNull() && bitmap.height() > 0) {
        transparent_ = source_.pixelColor(0, source_.height() - 1);
        // 64 by 16 gives four images and 80 by 16 would give five, so it counts as one. At 40 by
        // 16 the earlier count stays.
        if (bitmap.width() % bitmap.height() == 0) {
            const int n = bitmap.width() / bitmap.height();
            SetNumGlyphs(n > 4 ? 1 : n);
        }
    }
    if (OnChange)
        OnChange();
}

void TKvButtonGlyph::SetNumGlyphs(int n) {
    // Zero is refused because StateImage divides by the count.
    if (n == 0 || n == numGlyphs_)
        return;
    Invalidate();
    numGlyphs_ = n;
}

QImage TKvButtonGlyph::StateImage(TKvButtonState state, const QColor& face) {
    if (state == bsDown && numGlyphs_ < 3)
        state = bsUp;
    QImage& made = images_[state];
    if (!made.isNull())
        return made;
    if (source_.isNull() || source_.width() == 0 || source_.height() == 0)
        return {};
    const int w = source_.width() / numGlyphs_;
    const int h = source_.height();
    // With four images in 64 by 16, bsDown (2) starts at x = 32. With two, bsExclusive (3) falls
    // back to the first.
    const int slice = state < numGlyphs_ ? state : 0;
    QImage image = source_.copy(slice * w, 0, w, h);
    const QRgb key = transparent_.rgba();
    const QRgb replacement = state == bsExclusive ? qRgba(0, 0, 0, 0) : face.rgba();
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (line[x] == key)
                line[x] = replacement;
        }
    }
    made = image;
    return made;
}

} // namespace kv
