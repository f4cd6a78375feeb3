// The footnotes of Skema B 2004/05 as the authority prints them.
#pragma once

#include <string>
#include <vector>

namespace kv::reports {

struct SkemaBNote {
    int number;
    std::vector<std::string> lines;
};

const std::vector<SkemaBNote>& SkemaBNotes();
// The lines of the notes first to last, in order.
std::vector<std::string> SkemaBNoteLines(int first, int last);

} // namespace kv::reports
