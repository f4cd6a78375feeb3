/*
 * Writes a laid-out report as indented text, pages, then their bands, then their items, in stored
 * order, with each level appending to one string.
 */
#include "platform/report/prepared_report.h"

#include <charconv>

namespace kv::report {

namespace {

std::string Mm(double value) {
    char buffer[32];
    // The decimal sign is a point in every locale, and one digit is kept, so 25 gives "25.0" and
    // 4.26 gives "4.3". to_chars writes no terminating zero, so the string is built from the range
    // up to result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    return std::string(buffer, result.ptr);
}

const char* ItemWord(ItemKind kind) {
    switch (kind) {
    case ItemKind::Text:
        return "label";
    case ItemKind::RichText:
        return "richtext";
    case ItemKind::Line:
        return "line";
    case ItemKind::Rectangle:
        return "frame";
    case ItemKind::Image:
        return "image";
    }
    // Reached only by a value outside the enumerators above.
    return "?";
}

} // namespace

std::string PreparedReport::Trace() const {
    std::string trace;
    for (const PreparedPage& page : pages) {
        trace += "page " + std::to_string(page.number) + "\n";
        for (const PreparedBand& band : page.bands) {
            trace += "  band " + band.name + " " + BandTypeName(band.type) + " top=" + Mm(band.top) +
                     " height=" + Mm(band.height) + "\n";
            for (const PreparedItem& item : band.items) {
                trace += std::string("    ") + ItemWord(item.kind) + " " + item.control;
                // Rich text shows its words but gets no type marks below; lines, frames and images
                // end after the control's name.
                if (item.kind == ItemKind::Text || item.kind == ItemKind::RichText)
                    trace += ": " + item.text;
                // The forms mark figures by type: a test must see bold and italic.
                if (item.kind == ItemKind::Text && item.font.bold())
                    trace += " [bold]";
                if (item.kind == ItemKind::Text && item.font.italic())
                    trace += " [italic]";
                trace += "\n";
            }
        }
    }
    return trace;
}

} // namespace kv::report
