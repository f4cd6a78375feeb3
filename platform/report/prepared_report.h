// A report laid out into pages of drawing items in millimetres: what the outputs paint and what
// the render trace lists.
#pragma once

#include "platform/report/report_band.h"

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <memory>
#include <string>
#include <vector>

class QTextDocument;

namespace kv::report {

enum class ItemKind { Text, Line, Rectangle, Image, RichText };

struct PreparedItem {
    // Moved, not copied, as the vectors of a page grow (QFont's move is not marked noexcept).
    PreparedItem() = default;
    PreparedItem(const PreparedItem&) = default;
    PreparedItem(PreparedItem&&) noexcept = default;
    PreparedItem& operator=(const PreparedItem&) = default;
    PreparedItem& operator=(PreparedItem&&) noexcept = default;

    ItemKind kind = ItemKind::Text;
    std::string control; // the control's name
    QRectF rect;         // mm from the page's top left corner
    std::string text;    // one line of text (UTF-8); the plain text of rich text
    QFont font;
    QColor color;
    QColor fill; // text background or frame fill; invalid for none
    TextAlign alignment = TextAlign::Left;
    double penWidth = 0; // mm
    QImage image;
    std::shared_ptr<QTextDocument> document; // laid out at the reference resolution
    double documentTop = 0;                  // mm of the document above this item's rectangle
    bool wordBroken = false;                 // the line ends inside a word too wide for its box
    bool wrapped = false;                    // one of the lines a text wrapped into in its box
};

struct PreparedBand {
    std::string name;
    BandType type = BandType::Detail;
    double top = 0; // mm from the page's top
    double height = 0;
    std::vector<PreparedItem> items;
};

struct PreparedPage {
    int number = 0; // across the job
    std::vector<PreparedBand> bands;
};

struct PreparedReport {
    QSizeF pageSize;  // mm
    QRectF printable; // mm: the page inside its margins
    std::vector<PreparedPage> pages;

    // One line per page ("page 3"), band ("  band detail Detail top=25.0 height=5.0") and text
    // item ("    label lblNavn: Åse", with " [bold]" and " [italic]" after a text in that type),
    // for tests to compare.
    std::string Trace() const;
};

} // namespace kv::report
