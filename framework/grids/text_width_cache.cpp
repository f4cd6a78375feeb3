#include "framework/grids/text_width_cache.h"

#include <QFontMetrics>

namespace kv {

namespace {

// Enough for every text of a few screens of a grid; past it the widths are measured afresh.
constexpr qsizetype kKeptWidths = 4096;

} // namespace

int TTextWidthCache::Advance(const QFont& font, const QString& text) {
    if (!(font == font_) || widths_.size() >= kKeptWidths) {
        widths_.clear();
        font_ = font;
    }
    const auto kept = widths_.constFind(text);
    if (kept != widths_.constEnd())
        return *kept;
    const int width = QFontMetrics(font).horizontalAdvance(text);
    widths_.insert(text, width);
    return width;
}

} // namespace kv
