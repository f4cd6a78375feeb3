#include "platform/report/report_layout.h"

#include "platform/report/text_measure.h"

#include <QAbstractTextDocumentLayout>
#include <QHashFunctions>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <numeric>
#include <unordered_map>

namespace kv::report {

namespace {

constexpr double Epsilon = 1e-6;

QString Q(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The height in mm of the rich text's whole lines that fit in available mm, counted from the
// part of the document the item starts at.
double RichTextBreak(const PreparedItem& item, double available) {
    if (!item.document)
        return 0;
    const double start = MmToPixels(item.documentTop, ReferenceDpi);
    const double limit = start + MmToPixels(available, ReferenceDpi);
    double best = start;
    QAbstractTextDocumentLayout* layout = item.document->documentLayout();
    for (QTextBlock block = item.document->begin(); block.isValid(); block = block.next()) {
        const double blockTop = layout->blockBoundingRect(block).top();
        const QTextLayout* lines = block.layout();
        for (int i = 0; lines != nullptr && i < lines->lineCount(); ++i) {
            const double bottom = blockTop + lines->lineAt(i).rect().bottom();
            if (bottom > start + Epsilon && bottom <= limit + Epsilon)
                best = std::max(best, bottom);
        }
    }
    return PixelsToMm(best - start, ReferenceDpi);
}

bool IsTextItem(const PreparedItem& item) {
    return item.kind == ItemKind::Text || item.kind == ItemKind::RichText;
}

struct LaidOutText {
    std::shared_ptr<QTextDocument> document;
    std::string plainText;
};

struct RichTextKey {
    QString html;
    QFont font;
    double widthMm;
    bool operator==(const RichTextKey&) const = default;
};

struct RichTextKeyHash {
    std::size_t operator()(const RichTextKey& k) const { return qHashMulti(0, k.html, k.font, k.widthMm); }
};

// A rich text laid out in a font at a width, once per thread: every run of a section lays out
// the same period texts, and the pages that print them only read the document.
const LaidOutText& LaidOutRichText(const QString& html, const QFont& font, double widthMm) {
    thread_local std::unordered_map<RichTextKey, LaidOutText, RichTextKeyHash> laidOut;
    RichTextKey key{html, font, widthMm};
    if (const auto known = laidOut.find(key); known != laidOut.end())
        return known->second;
    if (laidOut.size() >= 2000)
        laidOut.clear();
    auto document = std::make_shared<QTextDocument>();
    document->documentLayout()->setPaintDevice(ReferenceDevice());
    document->setDefaultFont(font);
    document->setDocumentMargin(0);
    document->setHtml(html);
    document->setTextWidth(MmToPixels(widthMm, ReferenceDpi));
    std::string plain = document->toPlainText().toStdString();
    return laidOut.emplace(std::move(key), LaidOutText{std::move(document), std::move(plain)}).first->second;
}

} // namespace

PreparedReport ReportLayout::Run() {
    result_ = {};
    result_.pageSize = report_.PageSize();
    const PageSetup& margins = report_.page;
    result_.printable = QRectF(margins.leftMargin, margins.topMargin,
                               result_.pageSize.width() - margins.leftMargin - margins.rightMargin,
                               result_.pageSize.height() - margins.topMargin - margins.bottomMargin);
    report_.pageNumber_ = pagesBefore_;
    report_.recordNumber_ = 0;
    bool printReport = true;
    if (report_.beforePrint)
        report_.beforePrint(report_, printReport);
    if (!printReport)
        return std::move(result_);

    NewPage();
    if (ReportBand* title = report_.Band(BandType::Title))
        PrintChain(title);
    const bool anyRecord = PrintDetail();
    if (!anyRecord && !report_.printIfEmpty) {
        pageOpen_ = false;
        result_.pages.clear();
        return std::move(result_);
    }
    if (ReportBand* summary = report_.Band(BandType::Summary))
        PrintChain(summary);
    EndPage(true);
    return std::move(result_);
}

void ReportLayout::NewPage() {
    if (pageOpen_)
        EndPage(false);
    PreparedPage page;
    page.number = ++report_.pageNumber_;
    result_.pages.push_back(std::move(page));
    pageOpen_ = true;
    pageHasBody_ = false;
    y_ = report_.page.topMargin;
    bodyBottom_ = report_.PageSize().height() - report_.page.bottomMargin;
    bodyBottom_ -= FooterHeight();
    if (report_.onStartPage)
        report_.onStartPage(report_);
    ReportBand* header = report_.Band(BandType::PageHeader);
    if (header != nullptr && (result_.pages.size() > 1 || report_.firstPageHeader)) {
        for (ReportBand* band = header; band != nullptr; band = band->child) {
            PreparedBand laid;
            if (band->enabled && LayOut(*band, laid))
                Place(std::move(laid));
        }
    }
    pageHasBody_ = false;
}

void ReportLayout::EndPage(bool lastPage) {
    pageOpen_ = false;
    ReportBand* footer = report_.Band(BandType::PageFooter);
    if (footer == nullptr || !footer->enabled || (lastPage && !report_.lastPageFooter))
        return;
    // The footer and its child bands stand at the foot of the page, in the room kept for them.
    y_ = report_.PageSize().height() - report_.page.bottomMargin - FooterHeight();
    for (ReportBand* band = footer; band != nullptr; band = band->child) {
        PreparedBand laid;
        if (band->enabled && LayOut(*band, laid)) {
            laid.height = band->height;
            Place(std::move(laid));
        }
    }
}

double ReportLayout::FooterHeight() const {
    const ReportBand* footer = report_.Band(BandType::PageFooter);
    if (footer == nullptr || !footer->enabled)
        return 0;
    double height = 0;
    for (const ReportBand* band = footer; band != nullptr; band = band->child)
        height += DesignHeight(band);
    return height;
}

double ReportLayout::DesignHeight(const ReportBand* band) const {
    return band != nullptr && band->enabled ? band->height : 0;
}

void ReportLayout::PrintChain(ReportBand* band) {
    // A child band decides for itself whether it prints; a band left out takes no room.
    for (ReportBand* current = band; current != nullptr; current = current->child)
        PrintBand(*current);
}

bool ReportLayout::PrintBand(ReportBand& band) {
    if (!band.enabled)
        return false;
    PreparedBand laid;
    if (!LayOut(band, laid)) {
        if (band.afterPrint)
            band.afterPrint(band, false);
        return false;
    }
    const double withNext = laid.height + DesignHeight(band.keepWithNext);
    if ((band.forceNewPage || withNext > Available() + Epsilon) && pageHasBody_) {
        NewPage();
        // Page numbers the band prints are those of the page it lands on.
        const bool numbersPages =
            std::any_of(band.Controls().begin(), band.Controls().end(),
                        [](const auto& c) { return c->Kind() == ControlKind::SystemData; });
        if (numbersPages)
            LayOutControls(band, laid);
    }

    // A band taller than the rest of a fresh page continues on the next page: whole lines of
    // text and rich text move on, nothing is cut off. What goes on is named by its place in
    // laid.items, in its order: each item moves once, into its page, however many pages follow.
    std::vector<std::size_t> rest;
    bool continued = false;
    while (laid.height > Available() + Epsilon) {
        if (!continued) {
            rest.resize(laid.items.size());
            std::iota(rest.begin(), rest.end(), std::size_t{0});
            continued = true;
        }
        const double cut = Available();
        PreparedBand part;
        part.name = laid.name;
        part.type = laid.type;
        part.items.reserve(rest.size());
        std::size_t kept = 0;
        double restTop = laid.height;
        bool progress = false;
        for (const std::size_t at : rest) {
            PreparedItem& item = laid.items[at];
            const bool fits = item.rect.bottom() <= cut + Epsilon;
            if (fits || !IsTextItem(item)) {
                progress = progress || IsTextItem(item);
                part.items.push_back(std::move(item));
            } else if (item.kind == ItemKind::RichText && item.rect.top() < cut - Epsilon) {
                const double first = RichTextBreak(item, cut - item.rect.top());
                if (first <= Epsilon) {
                    restTop = std::min(restTop, item.rect.top());
                    rest[kept++] = at;
                    continue;
                }
                PreparedItem tail = item;
                item.rect.setHeight(first);
                tail.documentTop += first;
                tail.rect.setTop(tail.rect.top() + first);
                restTop = std::min(restTop, tail.rect.top());
                part.items.push_back(std::move(item));
                item = std::move(tail);
                rest[kept++] = at;
                progress = true;
            } else {
                restTop = std::min(restTop, item.rect.top());
                rest[kept++] = at;
            }
        }
        rest.resize(kept);
        if (rest.empty()) {
            // Nothing but shapes and pictures left below: they are cut at the page's end.
            laid.items = std::move(part.items);
            continued = false;
            laid.height = cut;
            break;
        }
        if (!progress && restTop <= Epsilon) {
            // A line taller than a whole page: it prints cut off rather than never.
            part.items.push_back(std::move(laid.items[rest.front()]));
            rest.erase(rest.begin());
            restTop = laid.height;
            for (const std::size_t at : rest)
                restTop = std::min(restTop, laid.items[at].rect.top());
            if (rest.empty()) {
                laid.items = std::move(part.items);
                continued = false;
                laid.height = cut;
                break;
            }
        }
        part.height = cut;
        Place(std::move(part));
        NewPage();
        for (const std::size_t at : rest)
            laid.items[at].rect.translate(0, -restTop);
        laid.height -= restTop;
    }
    if (continued) {
        std::vector<PreparedItem> last;
        last.reserve(rest.size());
        for (const std::size_t at : rest)
            last.push_back(std::move(laid.items[at]));
        laid.items = std::move(last);
    }
    Place(std::move(laid));
    if (band.afterPrint)
        band.afterPrint(band, true);
    return true;
}

bool ReportLayout::PrintDetail() {
    ReportBand* detail = report_.Band(BandType::Detail);
    if (report_.first)
        report_.first();
    std::vector<std::string> values(report_.groups_.size());
    bool anyRecord = false;
    for (int record = 0;; ++record) {
        if (report_.needData) {
            bool more = false;
            report_.needData(more);
            if (!more)
                break;
        } else if (report_.recordCount >= 0) {
            if (record >= report_.recordCount)
                break;
        } else if (record > 0) {
            break;
        }
        report_.recordNumber_ = record + 1;
        // The outermost group whose value changed ends itself and every group inside it.
        size_t changed = report_.groups_.size();
        for (size_t g = 0; g < report_.groups_.size(); ++g) {
            const auto& group = report_.groups_[g];
            std::string value = group->expression ? group->expression() : std::string();
            if (changed == report_.groups_.size() && (!anyRecord || value != values[g]))
                changed = g;
            values[g] = std::move(value);
        }
        if (anyRecord)
            for (size_t g = report_.groups_.size(); g-- > changed;)
                if (report_.groups_[g]->footer != nullptr)
                    PrintChain(report_.groups_[g]->footer);
        for (size_t g = changed; g < report_.groups_.size(); ++g)
            PrintChain(report_.groups_[g]->header);
        anyRecord = true;
        if (detail != nullptr)
            PrintChain(detail);
        for (const auto& sub : report_.subDetails_)
            PrintSubDetail(*sub);
    }
    if (anyRecord)
        for (size_t g = report_.groups_.size(); g-- > 0;)
            if (report_.groups_[g]->footer != nullptr)
                PrintChain(report_.groups_[g]->footer);
    return anyRecord;
}

void ReportLayout::PrintSubDetail(SubDetail& sub) {
    if (sub.first)
        sub.first();
    bool headerDone = false;
    auto header = [&] {
        if (!headerDone && sub.header != nullptr)
            PrintChain(sub.header);
        headerDone = true;
    };
    for (;;) {
        bool more = false;
        if (sub.needData)
            sub.needData(more);
        if (!more)
            break;
        header();
        if (sub.detail != nullptr)
            PrintChain(sub.detail);
    }
    if (!headerDone && !sub.printIfEmpty)
        return;
    header();
    if (sub.footer != nullptr)
        PrintChain(sub.footer);
}

bool ReportLayout::LayOut(ReportBand& band, PreparedBand& laid) {
    bool print = true;
    if (band.beforePrint)
        band.beforePrint(band, print);
    if (!print)
        return false;
    LayOutControls(band, laid);
    return true;
}

void ReportLayout::LayOutControls(ReportBand& band, PreparedBand& laid) {
    laid = PreparedBand{};
    laid.name = band.Name();
    laid.type = band.Type();
    double bottom = band.height;
    struct Growth {
        double designBottom;
        double extra;
    };
    std::vector<Growth> growths;
    // A band whose texts push the rows below them down lays them out from the top, whatever the
    // order they were added in; any other band in the order they were added.
    std::vector<ReportControl*> fromTheTop;
    if (band.growthMovesBelow) {
        for (const auto& owned : band.Controls())
            fromTheTop.push_back(owned.get());
        std::stable_sort(fromTheTop.begin(), fromTheTop.end(),
                         [](const ReportControl* a, const ReportControl* b) { return a->top < b->top; });
    }
    for (size_t at = 0; at < band.Controls().size(); ++at) {
        ReportControl& control = band.growthMovesBelow ? *fromTheTop[at] : *band.Controls()[at];
        if (!control.visible)
            continue;
        const QRectF rect(control.left, control.top, control.width, control.height);
        const size_t firstItem = laid.items.size();
        double grown = 0;
        switch (control.Kind()) {
        case ControlKind::Label:
            grown =
                LayOutText(static_cast<Label&>(control), static_cast<Label&>(control).caption, laid, bottom);
            break;
        case ControlKind::DataText: {
            auto& data = static_cast<DataText&>(control);
            grown = LayOutText(data, data.value ? data.value() : std::string(), laid, bottom);
            break;
        }
        case ControlKind::SystemData: {
            auto& system = static_cast<SystemData&>(control);
            grown = LayOutText(system, report_.SystemText(system), laid, bottom);
            break;
        }
        case ControlKind::Memo: {
            auto& memo = static_cast<Memo&>(control);
            std::string text;
            for (size_t i = 0; i < memo.lines.size(); ++i)
                text += (i > 0 ? "\n" : "") + memo.lines[i];
            grown = LayOutText(memo, text, laid, bottom);
            break;
        }
        case ControlKind::RichText: {
            auto& rich = static_cast<RichText&>(control);
            const LaidOutText& laidOut = LaidOutRichText(rich.html, rich.font, rich.width);
            std::shared_ptr<QTextDocument> document = laidOut.document;
            PreparedItem item;
            item.kind = ItemKind::RichText;
            item.control = rich.Name();
            item.text = laidOut.plainText;
            const double documentHeight = PixelsToMm(document->size().height(), ReferenceDpi);
            const double height = rich.stretch ? std::max(rich.height, documentHeight) : rich.height;
            item.rect = QRectF(rich.left, rich.top, rich.width, height);
            item.document = std::move(document);
            laid.items.push_back(std::move(item));
            if (rich.stretch)
                bottom = std::max(bottom, rich.top + height);
            break;
        }
        case ControlKind::Image: {
            PreparedItem item;
            item.kind = ItemKind::Image;
            item.control = control.Name();
            item.rect = rect;
            item.image = static_cast<ImageControl&>(control).image;
            laid.items.push_back(std::move(item));
            break;
        }
        case ControlKind::Shape: {
            auto& shape = static_cast<Shape&>(control);
            PreparedItem item;
            item.control = shape.Name();
            item.color = shape.pen;
            item.fill = shape.fill;
            item.penWidth = shape.penWidth;
            if (shape.shape == ShapeType::Rectangle) {
                item.kind = ItemKind::Rectangle;
                item.rect = rect;
            } else if (shape.shape == ShapeType::HorizontalLine) {
                item.kind = ItemKind::Line;
                item.rect = QRectF(rect.left(), rect.center().y(), rect.width(), 0);
            } else {
                item.kind = ItemKind::Line;
                item.rect = QRectF(rect.center().x(), rect.top(), 0, rect.height());
            }
            laid.items.push_back(std::move(item));
            break;
        }
        }
        if (band.growthMovesBelow) {
            double shift = 0;
            for (const Growth& growth : growths)
                if (growth.designBottom <= control.top + Epsilon)
                    shift += growth.extra;
            for (size_t i = firstItem; i < laid.items.size(); ++i)
                laid.items[i].rect.translate(0, shift);
            for (size_t i = firstItem; i < laid.items.size(); ++i)
                bottom = std::max(bottom, laid.items[i].rect.bottom());
        }
        // Where nothing moves, a memo's lines fill the band down as far as they reach; a wrapped
        // label's box is its first line, and the lines it added keep the room the design left
        // below it: a row whose name takes three lines keeps the gap to the next row that a row
        // of one line has.
        if (grown > Epsilon && (band.growthMovesBelow || control.Kind() != ControlKind::Memo))
            growths.push_back({control.top + std::max(control.height,
                                                      LineHeightMm(static_cast<TextControl&>(control).font)),
                               grown});
    }
    // The room the design left below its last row stays below the rows that moved down.
    double moved = 0;
    for (const Growth& growth : growths)
        if (growth.designBottom <= band.height + Epsilon)
            moved = band.growthMovesBelow ? moved + growth.extra : std::max(moved, growth.extra);
    bottom = std::max(bottom, band.height + moved);
    laid.height = bottom;
}

double ReportLayout::LayOutText(TextControl& control, const std::string& value, PreparedBand& laid,
                                double& bottom) {
    std::string text = value;
    if (control.onPrint)
        control.onPrint(control, text);
    // The soft hyphens of a fixed text are break points for wrapping only.
    const QString marked = Q(text);
    const QString qtext = WithoutSoftHyphens(marked);
    const double lineHeight = LineHeightMm(control.font);
    double width = control.width;
    if (control.autoSize && !control.wordWrap && control.alignment == TextAlign::Left)
        width = TextWidthMm(control.font, qtext);
    std::vector<bool> broken;
    // A name in a column of fixed width is shortened rather than run into the next column.
    QString shortened = qtext;
    if (control.shortenToFit && !control.wordWrap && TextWidthMm(control.font, shortened) > width + Epsilon) {
        const QString ellipsis(QChar(0x2026));
        while (!shortened.isEmpty() && TextWidthMm(control.font, shortened + ellipsis) > width)
            shortened.chop(1);
        shortened = shortened.trimmed() + ellipsis;
    }
    // A text that fits its box stands as it is, blanks and all; only a longer one is wrapped.
    const bool wraps = control.wordWrap && (qtext.contains(QLatin1Char('\n')) ||
                                            TextWidthMm(control.font, qtext) > width + Epsilon);
    std::vector<QString> lines =
        wraps ? WrapText(control.font, marked, width, &broken)
              : std::vector<QString>{QString(shortened).replace(QLatin1Char('\n'), QLatin1Char(' '))};
    const bool grows =
        control.Kind() == ControlKind::Memo ? static_cast<Memo&>(control).stretch : control.wordWrap;
    // The lines the control's box holds (at least the first).
    const auto fit = std::max<size_t>(1, static_cast<size_t>((control.height + Epsilon) / lineHeight));
    if (!grows && lines.size() > fit)
        lines.resize(fit); // a fixed-size control shows the lines that fit
    // Each line copies one item of the control's style: a default-made item's font asks the
    // application for its font under a lock, once per line of a memo of thousands.
    PreparedItem style;
    style.kind = ItemKind::Text;
    style.control = control.Name();
    style.font = control.font;
    style.color = control.color;
    style.fill = control.background;
    style.alignment = control.alignment;
    // More lines than the text's own line breaks give: the text wrapped in its box (a memo's
    // lines, one a row, did not).
    const bool wrappedLines =
        wraps && static_cast<qsizetype>(lines.size()) > qtext.count(QLatin1Char('\n')) + 1;
    for (size_t i = 0; i < lines.size(); ++i) {
        PreparedItem& item = laid.items.emplace_back(style);
        item.rect =
            QRectF(control.left, control.top + static_cast<double>(i) * lineHeight, width, lineHeight);
        item.text = lines[i].toStdString();
        item.wordBroken = i < broken.size() && broken[i];
        item.wrapped = wrappedLines;
    }
    const double textHeight = static_cast<double>(lines.size()) * lineHeight;
    if (grows)
        bottom = std::max(bottom, control.top + textHeight);
    // The lines the box does not hold push what stands below down by as much, so the gap the
    // design left under the text stays under its last line.
    return grows && lines.size() > fit ? static_cast<double>(lines.size() - fit) * lineHeight : 0;
}

void ReportLayout::Place(PreparedBand laid) {
    laid.top = y_;
    const double left = report_.page.leftMargin;
    for (PreparedItem& item : laid.items)
        item.rect.translate(left, y_);
    y_ += laid.height;
    if (laid.type != BandType::PageHeader && laid.type != BandType::PageFooter)
        pageHasBody_ = true;
    result_.pages.back().bands.push_back(std::move(laid));
}

} // namespace kv::report
