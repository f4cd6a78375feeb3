// The section tests' program.
#include "evledger/reports/sections_fixture_test_support.h"

#include <algorithm>
#include <sstream>

#include "evledger/reports/report_environment.h"
#include "platform/dao/dao_query.h"

namespace kv {

void SectionsFixture::SetUp() {
    // A fatal assertion in the base SetUp only leaves that function; this wrapper stops here too,
    // so no periods are added to a half-opened program.
    ASSERT_NO_FATAL_FAILURE(ReportsFixture::SetUp());
    p2002 = AddPeriod(EncodeDate(2002, 1, 1), EncodeDate(2002, 12, 31));
    p2003 = AddPeriod(EncodeDate(2003, 1, 1), EncodeDate(2003, 12, 31));
    p2004 = AddPeriod(EncodeDate(2004, 1, 1), EncodeDate(2004, 12, 31));
    // The last period is made current, leaving 2003 and 2002 as the previous ones.
    UsePeriod(p2004);
    ASSERT_TRUE(messages.empty()) << messages.front();
}

// Builds the column list, the markers and the arguments side by side. The level is the literal 1,
// and a negative end is stored as NULL, an open end.
void SectionsFixture::AddNorm(const std::string& table, const std::string& tag, int id,
                              const std::vector<std::pair<std::string, Variant>>& values, TDateTime end) {
    std::string cols =
        "f_" + tag + "_id, f_" + tag + "_startdato, f_" + tag + "_slutdato, f_" + tag + "_niv_id";
    std::string marks = ":p1, :p2, :p3, 1";
    std::vector<Variant> args{Variant::Int(id), Variant::Date(EncodeDate(2000, 1, 1)),
                              end < 0 ? Variant() : Variant::Date(end)};
    for (const auto& [name, value] : values) {
        cols += ", " + name;
        // The argument is added before its marker is numbered, so the size is already the right
        // index: three arguments are fixed, and the first extra value becomes :p4.
        args.push_back(value);
        marks += ", :p" + std::to_string(args.size());
    }
    ExecNorm("INSERT INTO " + table + " (" + cols + ") VALUES (" + marks + ")", args);
}

void SectionsFixture::SetText(int periodId, const std::string& field, const std::string& text) {
    Exec("UPDATE tbl_periode SET " + field + " = :p1 WHERE f_per_id = :p2",
         {Variant::Text(text), Variant::Int(periodId)});
}

// Runs the section twice: the first run only counts the pages, so that the total is known when the
// second, whose trace is returned, prints it. AfterOutput comes last, once the trace has been
// taken.
std::string SectionsFixture::Print(TqrEv& section, int previousPeriods) {
    section.PreviousPeriods = previousPeriods;
    section.PageNumber = 0;
    env().Job.TotalPages = int(section.Run().pages.size());
    const std::string trace = section.Run().Trace();
    section.AfterOutput();
    return trace;
}

std::vector<std::string> SectionsFixture::Bands(const std::string& trace) {
    std::vector<std::string> bands;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        // The prefix is seven characters long, and the name runs from there to the next space or
        // the end of the line.
        if (line.rfind("  band ", 0) == 0) {
            const std::size_t end = line.find(' ', 7);
            bands.push_back(line.substr(7, end - 7));
        }
    }
    return bands;
}

// Compares whole band names, so a name that merely begins with the one asked for does not count.
bool SectionsFixture::Printed(const std::string& trace, const std::string& band) {
    const std::vector<std::string> bands = Bands(trace);
    return std::find(bands.begin(), bands.end(), band) != bands.end();
}

std::vector<std::string> SectionsFixture::LinesOf(const std::string& trace, const std::string& control) {
    std::vector<std::string> lines;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        // The leading space keeps a longer name with the same ending from matching. The text
        // starts after the name plus three characters: that space, the colon and the space behind
        // it.
        const std::size_t at = line.find(" " + control + ": ");
        if (line.rfind("    ", 0) == 0 && at != std::string::npos) {
            std::string text = line.substr(at + control.size() + 3);
            // Style marks at the end are not part of the text. Italic is tried before bold, so "x
            // [bold] [italic]" becomes "x".
            for (const char* mark : {" [italic]", " [bold]"}) {
                const std::string m = mark;
                if (text.size() >= m.size() && text.compare(text.size() - m.size(), m.size(), m) == 0) {
                    text.erase(text.size() - m.size());
                }
            }
            lines.push_back(text);
        }
    }
    return lines;
}

// Gives the first line only; a control that is absent and one that printed an empty text look the
// same here.
std::string SectionsFixture::TextOf(const std::string& trace, const std::string& control) {
    const std::vector<std::string> lines = LinesOf(trace, control);
    return lines.empty() ? std::string() : lines.front();
}

} // namespace kv
