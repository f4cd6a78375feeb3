#include "platform/report/layout_check.h"

#include "platform/report/text_measure.h"

#include <QFontMetricsF>

#include <algorithm>

namespace kv::report {

namespace {

// Glyphs that touch by less than this are legible; a band's text may reach this far past it.
constexpr double OverlapTolerance = 0.3; // mm
constexpr double EdgeTolerance = 0.3;    // mm
// Texts side by side closer than this read as one word (a blank at 7 pt is 0.7 mm).
constexpr double SeparatingGap = 0.5; // mm

struct TextBox {
    const PreparedItem* item;
    const PreparedBand* band;
    QRectF box;
};

bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n'; });
}

QRectF InkBox(const PreparedItem& item) {
    if (item.kind == ItemKind::RichText)
        return item.rect;
    const QString text = QString::fromStdString(item.text);
    const double width = TextWidthMm(item.font, text);
    // Blanks at either end print nothing: the ink is the text between them.
    const QString ink = text.trimmed();
    const double inkWidth = TextWidthMm(item.font, ink);
    const double leading = ink.isEmpty() ? 0 : TextWidthMm(item.font, text.left(text.indexOf(ink.front())));
    const QFontMetricsF metrics(item.font, ReferenceDevice());
    const double height = PixelsToMm(metrics.ascent() + metrics.descent(), ReferenceDpi);
    double left = item.rect.left();
    if (item.alignment == TextAlign::Right)
        left = item.rect.right() - width;
    else if (item.alignment == TextAlign::Center)
        left = item.rect.center().x() - width / 2;
    return QRectF(left + leading, item.rect.top(), inkWidth, height);
}

bool Overlaps(const QRectF& a, const QRectF& b) {
    const double dx = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
    const double dy = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    return dx > OverlapTolerance && dy > OverlapTolerance;
}

// Two texts on one line that neither overlap nor stand a blank apart.
bool Touching(const QRectF& a, const QRectF& b) {
    const double gap = std::max(a.left(), b.left()) - std::min(a.right(), b.right());
    const double dy = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    return dy > OverlapTolerance && gap >= -OverlapTolerance && gap < SeparatingGap;
}

bool Inside(const QRectF& box, double left, double top, double right, double bottom) {
    return box.left() >= left - EdgeTolerance && box.right() <= right + EdgeTolerance &&
           box.top() >= top - EdgeTolerance && box.bottom() <= bottom + EdgeTolerance;
}

// A frame's or a vertical line's box as drawn: its rectangle with half its pen on each side.
struct LineBox {
    const PreparedItem* item;
    QRectF box;
    bool frame;
};

std::vector<LineBox> FramesAndVerticalLines(const PreparedPage& page) {
    std::vector<LineBox> lines;
    for (const PreparedBand& band : page.bands)
        for (const PreparedItem& item : band.items) {
            if (item.penWidth <= 0)
                continue;
            const double half = item.penWidth / 2;
            if (item.kind == ItemKind::Rectangle)
                lines.push_back({&item, item.rect, true});
            else if (item.kind == ItemKind::Line && item.rect.width() < item.penWidth)
                lines.push_back({&item, item.rect.adjusted(-half, 0, half, 0), false});
        }
    return lines;
}

// Whether the text runs into the frame's line (it lies partly inside the frame) or a vertical
// line runs through it.
bool Crosses(const QRectF& text, const LineBox& line) {
    const QRectF& r = line.box;
    const double dx = std::min(text.right(), r.right()) - std::max(text.left(), r.left());
    const double dy = std::min(text.bottom(), r.bottom()) - std::max(text.top(), r.top());
    if (!line.frame)
        return dy > OverlapTolerance && r.center().x() > text.left() + OverlapTolerance &&
               r.center().x() < text.right() - OverlapTolerance;
    if (dx <= OverlapTolerance || dy <= OverlapTolerance)
        return false;
    const double half = line.item->penWidth / 2;
    const QRectF inner = r.adjusted(half, half, -half, -half);
    const bool inside = text.left() >= inner.left() && text.right() <= inner.right() &&
                        text.top() >= inner.top() - EdgeTolerance &&
                        text.bottom() <= inner.bottom() + EdgeTolerance;
    // A text wider than the whole frame lies over it rather than in it (a mark, a small box).
    const bool overFrame = text.left() <= r.left() && text.right() >= r.right();
    return !inside && !overFrame;
}

LayoutFinding Finding(LayoutFault fault, int page, const TextBox& text) {
    LayoutFinding finding;
    finding.fault = fault;
    finding.page = page;
    finding.band = text.band->name;
    finding.control = text.item->control;
    finding.text = text.item->text;
    return finding;
}

} // namespace

const char* LayoutFaultName(LayoutFault fault) {
    switch (fault) {
    case LayoutFault::Overlap:
        return "overlap";
    case LayoutFault::OutsidePage:
        return "outside-page";
    case LayoutFault::OutsideBand:
        return "outside-band";
    case LayoutFault::BrokenWord:
        return "broken-word";
    case LayoutFault::CrossesFrame:
        return "crosses-frame";
    case LayoutFault::Touching:
        return "touching";
    }
    return "";
}

std::string LayoutFinding::Describe() const {
    std::string line = "page " + std::to_string(page) + " " + LayoutFaultName(fault) + " " + control;
    if (fault == LayoutFault::Overlap || fault == LayoutFault::Touching)
        return line + " " + otherControl + ": \"" + text + "\" / \"" + otherText + "\"";
    if (fault == LayoutFault::CrossesFrame)
        line += " " + otherControl;
    if (fault == LayoutFault::OutsideBand)
        line += " " + band;
    return line + ": \"" + text + "\"";
}

std::vector<LayoutFinding> CheckLayout(const PreparedReport& report) {
    std::vector<LayoutFinding> findings;
    const QRectF& area = report.printable;
    for (const PreparedPage& page : report.pages) {
        std::vector<TextBox> texts;
        for (const PreparedBand& band : page.bands)
            for (const PreparedItem& item : band.items)
                if ((item.kind == ItemKind::Text || item.kind == ItemKind::RichText) && !IsBlank(item.text))
                    texts.push_back({&item, &band, InkBox(item)});
        const std::vector<LineBox> lines = FramesAndVerticalLines(page);
        for (size_t i = 0; i < texts.size(); ++i) {
            const TextBox& text = texts[i];
            for (const LineBox& line : lines)
                if (text.item->kind == ItemKind::Text && Crosses(text.box, line)) {
                    LayoutFinding finding = Finding(LayoutFault::CrossesFrame, page.number, text);
                    finding.otherControl = line.item->control;
                    findings.push_back(std::move(finding));
                }
            if (!Inside(text.box, area.left(), area.top(), area.right(), area.bottom()))
                findings.push_back(Finding(LayoutFault::OutsidePage, page.number, text));
            else if (!Inside(text.box, area.left(), text.band->top, area.right(),
                             text.band->top + text.band->height))
                findings.push_back(Finding(LayoutFault::OutsideBand, page.number, text));
            if (text.item->wordBroken)
                findings.push_back(Finding(LayoutFault::BrokenWord, page.number, text));
            for (size_t j = i + 1; j < texts.size(); ++j) {
                const bool overlap = Overlaps(text.box, texts[j].box);
                if (!overlap && !Touching(text.box, texts[j].box))
                    continue;
                LayoutFinding finding =
                    Finding(overlap ? LayoutFault::Overlap : LayoutFault::Touching, page.number, text);
                finding.otherControl = texts[j].item->control;
                finding.otherText = texts[j].item->text;
                findings.push_back(std::move(finding));
            }
        }
    }
    return findings;
}

std::string LayoutFindingsText(const std::vector<LayoutFinding>& findings) {
    std::string text;
    for (const LayoutFinding& finding : findings)
        text += finding.Describe() + "\n";
    return text;
}

} // namespace kv::report
