// The suite's symbol font "KV Font": check and radio marks, spin and move arrows, the marks of
// columns out of view and the norm-level symbols, drawn by our own painter from a glyph table.
#pragma once

#include <QFont>
#include <QPainter>
#include <QString>

#include <span>

namespace kv {

inline constexpr char KvFontFace[] = "KV Font";

// One letter of the symbol font. Its shape is drawn into a square body centred in the glyph's
// cell, which is advance ems wide and one text line high; a glyph without a shape is a blank.
struct KvGlyph {
    char16_t letter;
    const char* meaning;
    double advance;
    void (*draw)(QPainter& painter, const QRectF& body);
};

std::span<const KvGlyph> KvGlyphTable();
// nullptr for a character the symbol font has no glyph for.
const KvGlyph* FindKvGlyph(QChar c);
// The font names the symbol face, so its texts go through KvSymbols.
bool IsKvFont(const QFont& font);

// Measures and draws texts in the symbol font at the size and weight of a font. Characters
// without a glyph (free texts shown in the symbol font) are drawn in the text face instead.
class KvSymbols {
public:
    explicit KvSymbols(const QFont& font);

    int Height() const;
    int Width(const QString& text) const;

    // In the painter's pen colour, the top of the line at topLeft.
    void Draw(QPainter& painter, const QPointF& topLeft, const QString& text) const;
    // Placed in rect by the horizontal (left, right, centre) and vertical (top, bottom, centre)
    // alignment and clipped to it.
    void Draw(QPainter& painter, const QRectF& rect, Qt::Alignment alignment, const QString& text) const;

private:
    qreal RunWidth(const QString& text) const;

    QFont textFont_;
    qreal em_;
    qreal height_;
    qreal ascent_;
};

} // namespace kv
