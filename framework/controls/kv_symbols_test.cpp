// Tests of the symbol painter: every glyph draws something of its own, texts measure and align.
#include "framework/controls/kv_symbols.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>

#include <map>

#include "framework/controls/suite_fonts.h"
#include "framework/controls/test_application.h"

namespace kv {
namespace {

// Checks the symbol painter by drawing into small white images and looking at the pixels, so that
// no reference pictures are needed. Render draws a text at a fixed offset, InkedPixels counts what
// is no longer white, and InkedColumns gives the horizontal extent of the ink. Widths and heights
// are compared with each other or with the metrics of the plain text font, with some room for
// rounding up to whole pixels.
QFont SymbolFont(int pixelSize) {
    QFont font(QString::fromLatin1(KvFontFace));
    font.setPixelSize(pixelSize);
    return font;
}

QImage Render(const QString& text, int pixelSize = 16, QColor color = Qt::black, QSize size = {64, 32}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(color);
    KvSymbols(SymbolFont(pixelSize)).Draw(painter, QPointF(2, 2), text);
    painter.end();
    return image;
}

int InkedPixels(const QImage& image) {
    int count = 0;
    // The mask drops the top byte, which carries no colour in Format_RGB32, and antialiased edge
    // pixels count as ink too.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu;
    return count;
}

// The leftmost and rightmost columns with ink, -1 when none.
std::pair<int, int> InkedColumns(const QImage& image) {
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if ((image.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu) {
                // Columns are visited from left to right, so first is set once while last moves on
                // with each inked column; the break goes to the next column after one hit.
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

TEST(KvGlyphTableTest, HoldsEverySymbolTheControlsDraw) {
    // Boolean cells and check boxes, radio buttons, spin and move arrows, the marks of columns out
    // of view, the norm levels and the blank of a level mark ("^ L").
    for (char16_t c : std::u16string_view(u"ioIOUDudvhLVE ")) {
        const KvGlyph* glyph = FindKvGlyph(QChar(c));
        ASSERT_NE(glyph, nullptr) << static_cast<char>(c);
        EXPECT_GT(glyph->advance, 0.0);
        EXPECT_NE(glyph->meaning, nullptr);
    }
    EXPECT_EQ(FindKvGlyph(QChar(u'A')), nullptr);
    std::map<char16_t, int> seen;
    // The counter is compared before it is raised: a letter's first row sees 0, a second row with
    // the same letter sees 1 and fails.
    for (const KvGlyph& glyph : KvGlyphTable())
        EXPECT_EQ(seen[glyph.letter]++, 0) << "twice: " << static_cast<char>(glyph.letter);
}

TEST(KvSymbolsTest, EveryGlyphDrawsAShapeOfItsOwn) {
    std::map<char16_t, QImage> images;
    for (const KvGlyph& glyph : KvGlyphTable()) {
        const QImage image = Render(QString(QChar(glyph.letter)));
        if (glyph.draw == nullptr) {
            EXPECT_EQ(InkedPixels(image), 0) << "blank";
            continue;
        }
        EXPECT_GT(InkedPixels(image), 10) << static_cast<char>(glyph.letter);
        // Comparing with the images stored so far covers each pair of shapes once.
        for (const auto& [letter, other] : images)
            EXPECT_NE(image, other) << static_cast<char>(glyph.letter) << " looks like "
                                    << static_cast<char>(letter);
        images[glyph.letter] = image;
    }
}

TEST(KvSymbolsTest, MarksDifferFromTheirEmptyForms) {
    // A ticked box holds more ink than an empty one, a chosen radio button more than an empty one.
    EXPECT_GT(InkedPixels(Render("i")), InkedPixels(Render("o")));
    EXPECT_GT(InkedPixels(Render("I")), InkedPixels(Render("O")));
}

TEST(KvSymbolsTest, DrawsInThePenColour) {
    // "L" is a filled square, so its inner pixels have exactly the pen's colour; thin or slanted
    // lines could show only blended shades.
    const QImage image = Render("L", 16, QColor(200, 0, 0));
    bool red = false;
    for (int y = 0; y < image.height() && !red; ++y)
        for (int x = 0; x < image.width() && !red; ++x)
            red = image.pixel(x, y) == QColor(200, 0, 0).rgb();
    EXPECT_TRUE(red);
}

TEST(KvSymbolsTest, MeasuresGrowWithTheFontAndAddUp) {
    const KvSymbols small(SymbolFont(11));
    const KvSymbols large(SymbolFont(33));
    EXPECT_GT(small.Height(), 0);
    EXPECT_GT(large.Height(), small.Height());
    EXPECT_GT(large.Width("i"), small.Width("i"));
    EXPECT_GT(small.Width(" "), 0);
    EXPECT_EQ(small.Width(""), 0);
    // Width rounds up once per call, so four times the single width may exceed the width of the
    // four together by up to almost 4. At 11 pixels "i" is 9.9, giving 10, and "iiii" is 39.6,
    // giving 40.
    EXPECT_NEAR(small.Width("iiii"), 4 * small.Width("i"), 4);
    // "^" has no glyph, so it is measured in the text face and adds to the width of the two
    // symbols.
    EXPECT_GT(small.Width("^ L"), small.Width(" L"));
    // The symbol font's line is the text line of the same size, so both align in a cell.
    EXPECT_EQ(small.Height(),
              static_cast<int>(std::ceil(QFontMetricsF(SuiteFont("MS Sans Serif", 11)).height())));
}

TEST(KvSymbolsTest, CharactersWithoutAGlyphUseTheTextFace) {
    const KvSymbols symbols(SymbolFont(16));
    const QFontMetricsF text(SuiteFont("MS Sans Serif", 16));
    // The tolerance of 1 covers the rounding up in Width.
    EXPECT_NEAR(symbols.Width("Abc"), text.horizontalAdvance("Abc"), 1);
    EXPECT_GT(InkedPixels(Render("A")), 10);
    EXPECT_NE(Render("A"), Render("B"));
    // Free text mixed with symbols keeps both.
    EXPECT_GT(symbols.Width("Ai"), symbols.Width("A"));
}

TEST(KvSymbolsTest, AlignsAndClipsInARectangle) {
    const KvSymbols symbols(SymbolFont(16));
    const auto draw = [&](Qt::Alignment alignment, const QRectF& rect) {
        QImage image(100, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        symbols.Draw(painter, rect, alignment, "U");
        painter.end();
        return image;
    };
    const QRectF cell(0, 0, 100, 30);
    // At 16 pixels "U" has a cell and a body of 12.8, with ink from about 1.9 to 10.9. Aligned
    // right it therefore starts near 89, and centred it runs from about 45.5 to 54.5, around the
    // middle at 50.
    const auto [leftFirst, leftLast] = InkedColumns(draw(Qt::AlignLeft | Qt::AlignVCenter, cell));
    const auto [rightFirst, rightLast] = InkedColumns(draw(Qt::AlignRight | Qt::AlignVCenter, cell));
    const auto [midFirst, midLast] = InkedColumns(draw(Qt::AlignHCenter | Qt::AlignVCenter, cell));
    // Without ink the columns are -1 and the next check would pass on an empty image, so the test
    // stops here.
    ASSERT_GE(leftFirst, 0);
    EXPECT_LT(leftLast, 20);
    EXPECT_GT(rightFirst, 80);
    EXPECT_GT(midFirst, leftLast);
    EXPECT_LT(midLast, rightFirst);
    EXPECT_NEAR((midFirst + midLast) / 2.0, 50.0, 2.0);

    // Nothing outside the rectangle, however wide the text.
    const QImage clipped = [&] {
        QImage image(100, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        // Eight glyphs of 14.4 make 115.2, far wider than the rectangle, which reaches from 10 to
        // 30.
        symbols.Draw(painter, QRectF(10, 0, 20, 30), Qt::AlignLeft, "iiiiiiii");
        painter.end();
        return image;
    }();
    const auto [clipFirst, clipLast] = InkedColumns(clipped);
    // This also fails for an image without ink, whose first column is -1.
    EXPECT_GE(clipFirst, 10);
    EXPECT_LT(clipLast, 30);
}

TEST(KvSymbolsTest, RecognisesTheSymbolFace) {
    EXPECT_TRUE(IsKvFont(SymbolFont(11)));
    // The family name is compared without regard to case.
    EXPECT_TRUE(IsKvFont(QFont("kv font")));
    EXPECT_FALSE(IsKvFont(SuiteFont("Arial", 11)));
}

} // namespace
} // namespace kv
