// The suite's symbol font "KV Font", drawn by our own painter from a glyph table.
#include "framework/controls/kv_symbols.h"

#include <QFontMetricsF>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>

#include "framework/controls/suite_fonts.h"

namespace kv {

namespace {

// A point of the body given in fractions of its side.
QPointF At(const QRectF& body, qreal fx, qreal fy) {
    // Paints a symbol font as vector shapes: a table maps each letter to an advance in ems and a
    // function that draws into a square body, with coordinates given as fractions of its side. A
    // KvSymbols fixes its text font, em and line metrics when constructed. Measuring and drawing
    // then walk a string in the same way, gathering characters without a glyph into plain runs
    // that the next glyph closes. Both must advance alike, since right and centre alignment rest
    // on the measured width. Shapes take their colour from the painter's pen and may change it, so
    // it is set again before each one.
    return {body.left() + fx * body.width(), body.top() + fy * body.height()};
}

QRectF Inset(const QRectF& body, qreal fraction) {
    const qreal d = fraction * body.width();
    return body.adjusted(d, d, -d, -d);
}

// A tenth of the side, but at least 1 so that small marks stay visible: an em of 16 has a body of
// 12.8 and a line of 1.28, an em of 8 has a body of 6.4 and is raised from 0.64 to 1.
qreal LineWidth(const QRectF& body) {
    return std::max<qreal>(1.0, body.width() / 10.0);
}

void Outline(QPainter& p, const QRectF& body) {
    p.setPen(QPen(p.pen().color(), LineWidth(body)));
    p.setBrush(Qt::NoBrush);
}

// The brush must take the colour before the pen is switched off, because setPen(Qt::NoPen)
// installs a new pen whose colour is black. After this call the pen no longer holds the symbol's
// colour, so outlines have to be drawn first.
void Filled(QPainter& p) {
    p.setBrush(p.pen().color());
    p.setPen(Qt::NoPen);
}

void Polygon(QPainter& p, const QRectF& body, std::initializer_list<std::pair<qreal, qreal>> points) {
    QPolygonF polygon;
    for (const auto& [fx, fy] : points)
        polygon << At(body, fx, fy);
    Filled(p);
    p.drawPolygon(polygon);
}

void CheckBoxEmpty(QPainter& p, const QRectF& body) {
    Outline(p, body);
    // The pen is centred on the edge, so half a line, 0.05 of the side, lies outside the
    // rectangle; the inset of 0.08 keeps that half within the body.
    p.drawRect(Inset(body, 0.08));
}

void CheckBoxTicked(QPainter& p, const QRectF& body) {
    CheckBoxEmpty(p, body);
    p.setPen(QPen(p.pen().color(), LineWidth(body) * 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF tick[] = {At(body, 0.24, 0.5), At(body, 0.43, 0.7), At(body, 0.76, 0.3)};
    p.drawPolyline(tick, 3);
}

void RadioEmpty(QPainter& p, const QRectF& body) {
    Outline(p, body);
    p.drawEllipse(Inset(body, 0.08));
}

void RadioChosen(QPainter& p, const QRectF& body) {
    RadioEmpty(p, body);
    Filled(p);
    p.drawEllipse(Inset(body, 0.3));
}

void SpinUp(QPainter& p, const QRectF& body) {
    Polygon(p, body, {{0.15, 0.7}, {0.85, 0.7}, {0.5, 0.3}});
}

void SpinDown(QPainter& p, const QRectF& body) {
    Polygon(p, body, {{0.15, 0.3}, {0.85, 0.3}, {0.5, 0.7}});
}

void MoveUp(QPainter& p, const QRectF& body) {
    Polygon(p, body,
            {{0.5, 0.05}, {0.95, 0.5}, {0.65, 0.5}, {0.65, 0.95}, {0.35, 0.95}, {0.35, 0.5}, {0.05, 0.5}});
}

void MoveDown(QPainter& p, const QRectF& body) {
    Polygon(p, body,
            {{0.5, 0.95}, {0.95, 0.5}, {0.65, 0.5}, {0.65, 0.05}, {0.35, 0.05}, {0.35, 0.5}, {0.05, 0.5}});
}

void MoreOnTheLeft(QPainter& p, const QRectF& body) {
    Polygon(p, body, {{0.2, 0.5}, {0.75, 0.15}, {0.75, 0.85}});
}

void MoreOnTheRight(QPainter& p, const QRectF& body) {
    Polygon(p, body, {{0.8, 0.5}, {0.25, 0.15}, {0.25, 0.85}});
}

void NationalNorm(QPainter& p, const QRectF& body) {
    Filled(p);
    p.drawRect(Inset(body, 0.18));
}

void AdviserNorm(QPainter& p, const QRectF& body) {
    Polygon(p, body, {{0.5, 0.08}, {0.92, 0.5}, {0.5, 0.92}, {0.08, 0.5}});
}

void MemberNorm(QPainter& p, const QRectF& body) {
    Filled(p);
    p.drawEllipse(Inset(body, 0.15));
}

// Letters are case-sensitive ('U' is a spin button, 'u' a move arrow) and must be unique, as the
// search stops at the first match. The order of rows is free, but the count must follow them: too
// small does not compile, too large leaves empty rows at the end.
constexpr std::array<KvGlyph, 14> Glyphs = {{
    {u' ', "blank (between a level mark and its letter)", 0.3, nullptr},
    {u'i', "check box, ticked (Boolean cell true)", 0.9, CheckBoxTicked},
    {u'o', "check box, empty (Boolean cell false)", 0.9, CheckBoxEmpty},
    {u'I', "radio button, chosen", 0.9, RadioChosen},
    {u'O', "radio button, not chosen", 0.9, RadioEmpty},
    {u'U', "spin button up", 0.8, SpinUp},
    {u'D', "spin button down", 0.8, SpinDown},
    {u'u', "move up", 0.9, MoveUp},
    {u'd', "move down", 0.9, MoveDown},
    {u'v', "columns out of view on the left", 0.8, MoreOnTheLeft},
    {u'h', "columns out of view on the right", 0.8, MoreOnTheRight},
    {u'L', "national norm level", 0.9, NationalNorm},
    {u'V', "adviser's norm level", 0.9, AdviserNorm},
    {u'E', "member's own norm level", 0.9, MemberNorm},
}};

qreal EmOf(const QFont& font) {
    // pixelSize() is -1 for a font set in points; such a size is converted, so 12 points give 16
    // pixels whatever the device.
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return font.pointSizeF() * 96.0 / 72.0; // the pinned 96 dpi
}

// The face for characters without a glyph, at the same size and weight.
QFont TextFontFor(const QFont& font, qreal em) {
    QFont text(font);
    text.setFamily(IsKvFont(font) ? PinnedFontFamily("MS Sans Serif")
                                  : PinnedFontFamily(font.family().toStdString()));
    // Pixel sizes are whole and must be above 0. The em used for glyphs keeps its fraction: 8
    // points give an em of 10.67, but text at 11 pixels.
    text.setPixelSize(std::max(1, static_cast<int>(std::lround(em))));
    return text;
}

} // namespace

std::span<const KvGlyph> KvGlyphTable() {
    return Glyphs;
}

const KvGlyph* FindKvGlyph(QChar c) {
    const auto it =
        std::find_if(Glyphs.begin(), Glyphs.end(), [c](const KvGlyph& g) { return g.letter == c.unicode(); });
    return it == Glyphs.end() ? nullptr : &*it;
}

bool IsKvFont(const QFont& font) {
    return font.family().compare(QLatin1String(KvFontFace), Qt::CaseInsensitive) == 0;
}

// EmOf is called twice because members are initialised in the order of their declaration, and
// textFont_ comes before em_.
KvSymbols::KvSymbols(const QFont& font) : textFont_(TextFontFor(font, EmOf(font))), em_(EmOf(font)) {
    const QFontMetricsF metrics(textFont_);
    height_ = metrics.height();
    ascent_ = metrics.ascent();
}

int KvSymbols::Height() const {
    return static_cast<int>(std::ceil(height_));
}

// Only the total is rounded up, not each glyph: at an em of 16 one "i" is 14.4 and gives 15, four
// are 57.6 and give 58.
int KvSymbols::Width(const QString& text) const {
    return static_cast<int>(std::ceil(RunWidth(text)));
}

qreal KvSymbols::RunWidth(const QString& text) const {
    const QFontMetricsF metrics(textFont_);
    qreal width = 0;
    QString plain;
    for (QChar c : text) {
        if (const KvGlyph* glyph = FindKvGlyph(c)) {
            width += metrics.horizontalAdvance(plain) + glyph->advance * em_;
            plain.clear();
        } else {
            plain += c;
        }
    }
    return width + metrics.horizontalAdvance(plain);
}

void KvSymbols::Draw(QPainter& painter, const QPointF& topLeft, const QString& text) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Read before anything is drawn, since a filled shape leaves the painter without a usable pen
    // colour.
    const QColor color = painter.pen().color();
    qreal x = topLeft.x();
    QString plain;
    const auto flushPlain = [&] {
        if (plain.isEmpty())
            return;
        painter.setFont(textFont_);
        painter.setPen(color);
        // drawText places the baseline, so the ascent is added to the top of the line.
        painter.drawText(QPointF(x, topLeft.y() + ascent_), plain);
        x += QFontMetricsF(textFont_).horizontalAdvance(plain);
        plain.clear();
    };
    // The body is a square of 0.8 em, centred in the glyph's cell.
    const qreal side = 0.8 * em_;
    for (QChar c : text) {
        const KvGlyph* glyph = FindKvGlyph(c);
        if (glyph == nullptr) {
            plain += c;
            continue;
        }
        flushPlain();
        const qreal cell = glyph->advance * em_;
        // A blank draws nothing but still moves x by its advance.
        if (glyph->draw != nullptr) {
            painter.setPen(color);
            glyph->draw(painter,
                        QRectF(x + (cell - side) / 2, topLeft.y() + (height_ - side) / 2, side, side));
        }
        x += cell;
    }
    // Text after the last glyph has no glyph to flush it.
    flushPlain();
    painter.restore();
}

void KvSymbols::Draw(QPainter& painter, const QRectF& rect, Qt::Alignment alignment,
                     const QString& text) const {
    const qreal width = RunWidth(text);
    qreal x = rect.left();
    if (alignment & Qt::AlignRight)
        x = rect.right() - width;
    else if (alignment & Qt::AlignHCenter)
        x = rect.left() + (rect.width() - width) / 2;
    qreal y = rect.top();
    if (alignment & Qt::AlignBottom)
        y = rect.bottom() - height_;
    else if (alignment & Qt::AlignVCenter)
        y = rect.top() + (rect.height() - height_) / 2;
    painter.save();
    // Intersecting keeps a clip the caller has already set, where the default operation would
    // replace it.
    painter.setClipRect(rect, Qt::IntersectClip);
    Draw(painter, QPointF(x, y), text);
    painter.restore();
}

} // namespace kv
