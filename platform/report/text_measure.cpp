#include "platform/report/text_measure.h"

#include <QFontMetricsF>
#include <QImage>
#include <QStringList>

namespace kv::report {

QPaintDevice* ReferenceDevice() {
    static QImage* device = [] {
        auto* image = new QImage(1, 1, QImage::Format_ARGB32);
        const int dotsPerMeter = static_cast<int>(ReferenceDpi / 0.0254 + 0.5);
        image->setDotsPerMeterX(dotsPerMeter);
        image->setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

double LineHeightMm(const QFont& font) {
    return PixelsToMm(QFontMetricsF(font, ReferenceDevice()).lineSpacing(), ReferenceDpi);
}

double TextWidthMm(const QFont& font, const QString& text) {
    return PixelsToMm(QFontMetricsF(font, ReferenceDevice()).horizontalAdvance(text), ReferenceDpi);
}

std::vector<QString> WrapText(const QFont& font, const QString& text, double widthMm,
                              std::vector<bool>* brokenWord) {
    const QFontMetricsF metrics(font, ReferenceDevice());
    const double limit = MmToPixels(widthMm, ReferenceDpi);
    std::vector<QString> lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        auto flushWord = [&](QString word) {
            const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (metrics.horizontalAdvance(joined) <= limit) {
                line = joined;
                return;
            }
            if (!line.isEmpty())
                lines.push_back(line);
            line.clear();
            // A word wider than the line breaks after its hyphens ("Omlæg-nings-tilskud")...
            while (metrics.horizontalAdvance(word) > limit) {
                qsizetype hyphen = -1;
                for (qsizetype at = word.indexOf(QLatin1Char('-')); at >= 0 && at + 1 < word.size();
                     at = word.indexOf(QLatin1Char('-'), at + 1))
                    if (metrics.horizontalAdvance(word.left(at + 1)) <= limit)
                        hyphen = at;
                if (hyphen < 0)
                    break;
                lines.push_back(word.left(hyphen + 1));
                word = word.mid(hyphen + 1);
            }
            // ... and otherwise between characters.
            while (metrics.horizontalAdvance(word) > limit && word.size() > 1) {
                qsizetype fit = 1;
                while (fit < word.size() && metrics.horizontalAdvance(word.left(fit + 1)) <= limit)
                    ++fit;
                lines.push_back(word.left(fit));
                if (brokenWord != nullptr) {
                    brokenWord->resize(lines.size(), false);
                    brokenWord->back() = true;
                }
                word = word.mid(fit);
            }
            line = word;
        };
        const QStringList words = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& word : words)
            flushWord(word);
        lines.push_back(line);
    }
    if (brokenWord != nullptr)
        brokenWord->resize(lines.size(), false);
    return lines;
}

} // namespace kv::report
