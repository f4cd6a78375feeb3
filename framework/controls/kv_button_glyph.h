// The picture of a speed button: one bitmap holding up to four images side by side (up,
// disabled, down, latched), cut into per-state images on first use.
#pragma once

#include <QColor>
#include <QImage>

#include <array>
#include <functional>

namespace kv {

enum TKvButtonState : int { bsUp = 0, bsDisabled = 1, bsDown = 2, bsExclusive = 3 };

class TKvButtonGlyph {
public:
    // The bitmap's bottom-left pixel is its transparent colour; a width that is a whole
    // multiple of the height gives that many images (more than 4: one image).
    void SetGlyph(const QImage& bitmap);
    const QImage& Glyph() const { return source_; }
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int n);
    QColor TransparentColor() const { return transparent_; }

    // The state's image, its transparent colour on the button face (latched: transparent); a
    // state beyond the images shows the first; down with fewer than three images shows up. A
    // null image without a glyph.
    QImage StateImage(TKvButtonState state, const QColor& face);

    std::function<void()> OnChange;

private:
    void Invalidate();

    QImage source_;
    int numGlyphs_ = 1;
    QColor transparent_ = QColor(0x80, 0x80, 0x00); // olive until a bitmap says otherwise
    std::array<QImage, 4> images_;
};

} // namespace kv
