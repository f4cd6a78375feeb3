#include "platform/report/text_measure.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QHashFunctions>
#include <QImage>
#include <QPdfWriter>
#include <QStringList>

#include <functional>
#include <unordered_map>
#include <vector>

namespace kv::report {

namespace {

// A report measures the same texts in the same fonts again and again (every run of a section,
// every page header): the answers are kept, per thread, as the fonts of a process do not change.
struct MeasureKey {
    QFont font;
    QString text;
    double widthMm;
    bool operator==(const MeasureKey&) const = default;
};

struct MeasureKeyHash {
    std::size_t operator()(const MeasureKey& k) const { return qHashMulti(0, k.font, k.text, k.widthMm); }
};

template <typename Answer> class MeasureMemo {
public:
    template <typename Measure>
    const Answer& Get(const QFont& font, const QString& text, double widthMm, Measure&& measure) {
        MeasureKey key{font, text, widthMm};
        if (const auto kept = answers_.find(key); kept != answers_.end()) {
            return kept->second;
        }
        if (answers_.size() >= kMaxAnswers) {
            answers_.clear();
        }
        return answers_.emplace(std::move(key), measure()).first->second;
    }

private:
    static constexpr std::size_t kMaxAnswers = 20000;
    std::unordered_map<MeasureKey, Answer, MeasureKeyHash> answers_;
};

struct Wrapped {
    std::vector<QString> lines;
    std::vector<bool> brokenWord;
};

// The wrapping itself; brokenWord is always given.
std::vector<QString> WrapTextNow(const QFont& font, const QString& text, double widthMm,
                                 std::vector<bool>* brokenWord);

} // namespace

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

QPaintDevice* PrintDevice() {
    // A writer that is never painted on: its device answers the font metrics of the PDF engine.
    static QPdfWriter* device = [] {
        auto* sink = new QBuffer();
        sink->open(QIODevice::WriteOnly);
        auto* writer = new QPdfWriter(sink);
        writer->setResolution(static_cast<int>(PdfDpi));
        return writer;
    }();
    return device;
}

double LineHeightMm(const QFont& font) {
    thread_local MeasureMemo<double> heights;
    // Every text control asks once or twice per band it prints: copies of the fonts last asked
    // about are known without hashing the font.
    struct Recent {
        QFont font;
        double height;
    };
    constexpr std::size_t kRecent = 16;
    thread_local std::vector<Recent> recent;
    thread_local std::size_t next = 0;
    for (const Recent& r : recent) {
        if (r.font.isCopyOf(font)) {
            return r.height;
        }
    }
    const double height = heights.Get(font, QString(), 0, [&] {
        return PixelsToMm(QFontMetricsF(font, ReferenceDevice()).lineSpacing(), ReferenceDpi);
    });
    if (recent.size() < kRecent) {
        recent.push_back({font, height});
    } else {
        recent[next] = {font, height};
        next = (next + 1) % kRecent;
    }
    return height;
}

double GlyphHeightMm(const QFont& font) {
    const QFontMetricsF metrics(font, ReferenceDevice());
    return PixelsToMm(metrics.ascent() + metrics.descent(), ReferenceDpi);
}

double TextWidthMm(const QFont& font, const QString& text) {
    thread_local MeasureMemo<double> widths;
    return widths.Get(font, text, 0, [&] {
        return PixelsToMm(QFontMetricsF(font, PrintDevice()).horizontalAdvance(text), PdfDpi);
    });
}

QString WithoutSoftHyphens(QString text) {
    return text.remove(SoftHyphen);
}

std::vector<QString> WrapText(const QFont& font, const QString& text, double widthMm,
                              std::vector<bool>* brokenWord) {
    thread_local MeasureMemo<Wrapped> wraps;
    const Wrapped& wrapped = wraps.Get(font, text, widthMm, [&] {
        Wrapped w;
        w.lines = WrapTextNow(font, text, widthMm, &w.brokenWord);
        return w;
    });
    if (brokenWord != nullptr) {
        *brokenWord = wrapped.brokenWord;
    }
    return wrapped.lines;
}

namespace {

std::vector<QString> WrapTextNow(const QFont& font, const QString& text, double widthMm,
                                 std::vector<bool>* brokenWord) {
    const QFontMetricsF metrics(font, PrintDevice());
    const double limit = MmToPixels(widthMm, PdfDpi);
    std::vector<QString> lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        auto flushWord = [&](QString word) {
            const QString joined = line.isEmpty() ? WithoutSoftHyphens(word)
                                                  : line + QLatin1Char(' ') + WithoutSoftHyphens(word);
            if (metrics.horizontalAdvance(joined) <= limit) {
                line = joined;
                return;
            }
            if (!line.isEmpty())
                lines.push_back(line);
            line.clear();
            // A word wider than the line breaks after its hyphens ("Omlæg-nings-tilskud") and at
            // its soft hyphens, which show as a hyphen there and nowhere else...
            while (metrics.horizontalAdvance(WithoutSoftHyphens(word)) > limit) {
                qsizetype hyphen = -1;
                for (qsizetype at = 0; at + 1 < word.size(); ++at)
                    if ((word[at] == QLatin1Char('-') || word[at] == SoftHyphen) &&
                        metrics.horizontalAdvance(WithoutSoftHyphens(word.left(at)) + QLatin1Char('-')) <=
                            limit)
                        hyphen = at;
                if (hyphen < 0)
                    break;
                lines.push_back(WithoutSoftHyphens(word.left(hyphen)) + QLatin1Char('-'));
                word = word.mid(hyphen + 1);
            }
            word = WithoutSoftHyphens(word);
            // ... and otherwise between characters, the break marked with a hyphen as a word
            // divided at a line's end is; a box too narrow for a letter and the hyphen breaks
            // unmarked.
            const QString hyphen(QLatin1Char('-'));
            while (metrics.horizontalAdvance(word) > limit && word.size() > 1) {
                qsizetype fit = 0;
                while (fit + 1 < word.size() &&
                       metrics.horizontalAdvance(word.left(fit + 1) + hyphen) <= limit)
                    ++fit;
                const bool marked = fit > 0;
                fit = std::max<qsizetype>(fit, 1);
                lines.push_back(marked ? word.left(fit) + hyphen : word.left(fit));
                brokenWord->resize(lines.size(), false);
                brokenWord->back() = !marked;
                word = word.mid(fit);
            }
            line = word;
        };
        const QStringList words = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& word : words)
            flushWord(word);
        lines.push_back(line);
    }
    brokenWord->resize(lines.size(), false);
    return lines;
}

} // namespace

} // namespace kv::report
