// Text measured once, so a report lays out into the same lines and pages whatever it is painted on
// afterwards: heights and rich text at a reference resolution of 96 dpi, widths as the PDF writer
// prints them.
#pragma once

#include <QFont>
#include <QString>

#include <vector>

class QPaintDevice;

namespace kv::report {

constexpr double ReferenceDpi = 96.0;

inline double MmToPixels(double mm, double dpi) {
    return mm * dpi / 25.4;
}
inline double PixelsToMm(double pixels, double dpi) {
    return pixels * 25.4 / dpi;
}

// An image at 96 dpi for QTextDocument layouts and font metrics.
QPaintDevice* ReferenceDevice();
// The PDF writer's device at its resolution, for the widths of text.
QPaintDevice* PrintDevice();

// The resolution the PDF writer paints at.
constexpr double PdfDpi = 600.0;

double LineHeightMm(const QFont& font);
// The height a line's glyphs take, accents and descenders included (its ascent and descent).
double GlyphHeightMm(const QFont& font);
// The width the text takes in the PDF: measured by the PDF writer's own engine at its resolution,
// where no glyph advance is rounded to a screen pixel as at 96 dpi. Lines are broken and names
// shortened by this width, so that what is laid out fits when printed.
double TextWidthMm(const QFont& font, const QString& text);
// A soft hyphen marks where a word of a fixed text may break: a hyphen shows there only when the
// line breaks there ("Omlæg\u00ADnings\u00ADtilskud" prints "Omlægningstilskud" on a line wide
// enough).
inline constexpr QChar SoftHyphen{u'\u00AD'};
QString WithoutSoftHyphens(QString text);
// Lines of text no wider than widthMm where words allow: broken at line breaks and blanks, a word
// wider than the width broken after its hyphens or at its soft hyphens, else between characters
// (marked in brokenWord, when given, for the line that ends inside it). An empty text is one
// empty line.
std::vector<QString> WrapText(const QFont& font, const QString& text, double widthMm,
                              std::vector<bool>* brokenWord = nullptr);

} // namespace kv::report
