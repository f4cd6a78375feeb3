#include "platform/report/layout_check.h"

#include "platform/report/text_measure.h"

#include <QRegularExpression>

#include <algorithm>

namespace kv::report {

namespace {

// Glyphs that touch by less than this are legible; a band's text may reach this far past it.
constexpr double OverlapTolerance = 0.3; // mm
constexpr double EdgeTolerance = 0.3;    // mm
// Texts side by side keep a blank of their font between them, or they run into one phrase; a
// column of wrapped lines keeps two from the text beside it, or the two read as one block; two
// figures keep three, or adjoining figure columns read as one number with a thousands gap.
constexpr double WrappedGapInBlanks = 2;
constexpr double GapTolerance = 0.05; // mm: a text set a blank after another stands clear of it
constexpr double FigureGapInBlanks = 3;
// Lines of two texts in different type, one above the other, closer than this read as one block:
// a heading under an address, a rule under column heads. Texts in one type may stand as the lines
// of a paragraph do (an address, a date over a date), but not over each other.
constexpr double LineGap = 0.2; // mm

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
    const double height = GlyphHeightMm(item.font);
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

// A figure as the forms print one: digits with a sign and separators, nothing else.
bool IsFigure(const std::string& text) {
    const QString trimmed = QString::fromStdString(text).trimmed();
    static const QRegularExpression figure(QStringLiteral("^[-+]?[0-9][0-9.,]*$"));
    return figure.match(trimmed).hasMatch();
}

// The gap two texts on one line keep, in blanks of the larger font.
double SeparatingGap(const TextBox& a, const TextBox& b) {
    const double blank = std::max(TextWidthMm(a.item->font, QStringLiteral(" ")),
                                  TextWidthMm(b.item->font, QStringLiteral(" ")));
    if (IsFigure(a.item->text) && IsFigure(b.item->text))
        return FigureGapInBlanks * blank;
    return a.item->wrapped || b.item->wrapped ? WrappedGapInBlanks * blank : blank;
}

// Two texts on one line that neither overlap nor stand far enough apart.
bool Touching(const TextBox& a, const TextBox& b) {
    const double gap = std::max(a.box.left(), b.box.left()) - std::min(a.box.right(), b.box.right());
    const double dy = std::min(a.box.bottom(), b.box.bottom()) - std::max(a.box.top(), b.box.top());
    return dy > OverlapTolerance && gap >= -OverlapTolerance && gap < SeparatingGap(a, b) - GapTolerance;
}

// Two texts one above the other, other than two lines of one control's paragraph, closer than
// their type allows.
bool LinesTouching(const TextBox& a, const TextBox& b) {
    if (a.item->control == b.item->control && a.band == b.band)
        return false;
    const double dx = std::min(a.box.right(), b.box.right()) - std::max(a.box.left(), b.box.left());
    const double gap = std::max(a.box.top(), b.box.top()) - std::min(a.box.bottom(), b.box.bottom());
    const QFont& x = a.item->font;
    const QFont& y = b.item->font;
    const bool oneType = x.pointSizeF() == y.pointSizeF() && x.bold() == y.bold() && x.italic() == y.italic();
    return dx > OverlapTolerance && gap < (oneType ? 0 : LineGap);
}

bool Inside(const QRectF& box, double left, double top, double right, double bottom) {
    return box.left() >= left - EdgeTolerance && box.right() <= right + EdgeTolerance &&
           box.top() >= top - EdgeTolerance && box.bottom() <= bottom + EdgeTolerance;
}

// A frame's or a line's box as drawn: its rectangle with half its pen on each side.
enum class LineKind { Frame, Vertical, Horizontal };
struct LineBox {
    const PreparedItem* item;
    QRectF box;
    LineKind kind;
};

std::vector<LineBox> FramesAndLines(const PreparedPage& page) {
    std::vector<LineBox> lines;
    for (const PreparedBand& band : page.bands)
        for (const PreparedItem& item : band.items) {
            if (item.penWidth <= 0)
                continue;
            const double half = item.penWidth / 2;
            if (item.kind == ItemKind::Rectangle)
                lines.push_back({&item, item.rect, LineKind::Frame});
            else if (item.kind == ItemKind::Line && item.rect.width() < item.penWidth)
                lines.push_back({&item, item.rect.adjusted(-half, 0, half, 0), LineKind::Vertical});
            else if (item.kind == ItemKind::Line)
                lines.push_back({&item, item.rect.adjusted(0, -half, 0, half), LineKind::Horizontal});
        }
    return lines;
}

// Whether the text runs into the frame's line (it lies partly inside the frame), a vertical
// line runs through it, or a horizontal line runs through it or closer to it than a line's gap
// (a rule under column heads that their last line sits on).
bool Crosses(const QRectF& text, const LineBox& line) {
    const QRectF& r = line.box;
    const double dx = std::min(text.right(), r.right()) - std::max(text.left(), r.left());
    const double dy = std::min(text.bottom(), r.bottom()) - std::max(text.top(), r.top());
    if (line.kind == LineKind::Vertical)
        return dy > OverlapTolerance && r.center().x() > text.left() + OverlapTolerance &&
               r.center().x() < text.right() - OverlapTolerance;
    if (line.kind == LineKind::Horizontal)
        return dx > OverlapTolerance && r.bottom() > text.top() - LineGap &&
               r.top() < text.bottom() + LineGap;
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
    case LayoutFault::LinesTouching:
        return "lines-touching";
    }
    return "";
}

std::string LayoutFinding::Describe() const {
    std::string line = "page " + std::to_string(page) + " " + LayoutFaultName(fault) + " " + control;
    if (fault == LayoutFault::Overlap || fault == LayoutFault::Touching ||
        fault == LayoutFault::LinesTouching)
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
        const std::vector<LineBox> lines = FramesAndLines(page);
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
                LayoutFault fault;
                if (Overlaps(text.box, texts[j].box))
                    fault = LayoutFault::Overlap;
                else if (Touching(text, texts[j]))
                    fault = LayoutFault::Touching;
                else if (LinesTouching(text, texts[j]))
                    fault = LayoutFault::LinesTouching;
                else
                    continue;
                LayoutFinding finding = Finding(fault, page.number, text);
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
