// Text measured once, at a reference resolution of 96 dpi, so a report lays out into the same
// lines and pages whatever it is painted on afterwards.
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

double LineHeightMm(const QFont& font);
double TextWidthMm(const QFont& font, const QString& text);
// Lines of text no wider than widthMm where words allow: broken at line breaks and blanks, a word
// wider than the width broken after its hyphens, else between characters (marked in brokenWord, when given,
// for the line that ends inside it). An empty text is one empty line.
std::vector<QString> WrapText(const QFont& font, const QString& text, double widthMm,
                              std::vector<bool>* brokenWord = nullptr);

} // namespace kv::report
