// The check of a laid-out report that keeps its pages legible: no text over text, no text outside
// the printable area or its band, no word broken inside.
#pragma once

#include "platform/report/prepared_report.h"

#include <string>
#include <vector>

namespace kv::report {

enum class LayoutFault {
    Overlap,
    OutsidePage,
    OutsideBand,
    BrokenWord,
    CrossesFrame,
    Touching,
    LinesTouching
};

struct LayoutFinding {
    LayoutFault fault = LayoutFault::Overlap;
    int page = 0;
    std::string band;
    std::string control;
    std::string text;
    std::string otherControl; // an overlap's second text, the frame or line a text crosses
    std::string otherText;

    // One line: "page 2 overlap lblA lblB: "text" / "text"", "page 1 outside-page lblA: …",
    // "page 1 outside-band lblA bndX: …", "page 3 broken-word lblA: …",
    // "page 1 crosses-frame lblA shpX: …", "page 1 touching lblA lblB: "text" / "text"".
    std::string Describe() const;
};

// What a fault is called in a finding's line.
const char* LayoutFaultName(LayoutFault fault);

// Every fault of the laid-out pages. Two texts side by side keep a gap that reads as one (they do
// not run into one word). Frames, lines and pictures may lie under text, but a text
// that begins inside a frame ends inside it, clear of its line, and no vertical line runs through
// a text; blank text counts as none. The text's box is the width its font takes in the PDF,
// aligned in its control's box, and the height of its glyphs.
std::vector<LayoutFinding> CheckLayout(const PreparedReport& report);

// The findings, one line each (empty when the pages are clean).
std::string LayoutFindingsText(const std::vector<LayoutFinding>& findings);

} // namespace kv::report
