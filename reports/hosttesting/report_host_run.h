// A report library run through kvhost on a copy of a fixture folder in which a test changes
// single fields, as the field program would hand them over.
#pragma once

#include "platform/report/golden/golden_pages.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace kv::reports::testing {

// Every run prints at this time, so that pages can be compared with stored ones.
inline constexpr const char* FixedPrintTime = "2004-07-05 13:45:10";

struct HostRun {
    int exitCode = -1;
    std::string out;          // kvhost's stdout and stderr
    std::string trace;        // the render trace, empty when no run laid out
    std::string previewTrace; // "preview-print": the preview's trace (trace is the print's)
    std::string layout;       // the layout check's findings on the last run, one a line
};

// How a stretched fixture fills the texts and figures the host hands over at their widest.
enum class StretchedText {
    WideWords,     // wide capitals with blanks between them: "WWW MMM WWW …"
    OneWord,       // one word of wide letters without a blank
    DanishLetters, // the fixture's own text, then words of wide letters, æ, ø and å among them
};
enum class StretchedFigures {
    Largest,      // the largest of the field's kind, with the fixture figure's sign
    MostNegative, // the largest of the field's kind, negative
};

struct StretchedFixture {
    const char* name;
    StretchedText text = StretchedText::DanishLetters;
    StretchedFigures figures = StretchedFigures::Largest;
    bool emptyOptional = false; // every text of a widest kind empty and every such figure missing
};

// The stretched fixture of that name ("OneWord", "EmptyOptional", …); throws for a name not
// among StretchedFixtures().
const StretchedFixture& StretchedFixtureNamed(const std::string& name);

// A fixture's name where a test names its parameter.
void PrintTo(const StretchedFixture& fixture, std::ostream* out);

// The fixtures every printing library is laid out on: each text form with the largest and with
// the most negative figures, and once with every optional field empty.
const std::vector<StretchedFixture>& StretchedFixtures();
// For the names of parameterised tests.
std::string StretchedFixtureName(const ::testing::TestParamInfo<StretchedFixture>& info);

// A library's test fixture, run once on each stretched fixture (GetParam()).
template <class Fixture>
class Stretched : public Fixture, public ::testing::WithParamInterface<StretchedFixture> {};

#define KV_INSTANTIATE_STRETCHED(suite)                                                                      \
    INSTANTIATE_TEST_SUITE_P(Stretched, suite,                                                               \
                             ::testing::ValuesIn(kv::reports::testing::StretchedFixtures()),                 \
                             kv::reports::testing::StretchedFixtureName)

class ReportHost {
public:
    // kvhost and the library to load, and the fixture folder copied for each run.
    ReportHost(std::string kvhost, std::string library, const std::filesystem::path& fixtures);

    // Replaces a data set's whole file ("" removes it).
    void SetDataSet(const std::string& request, const std::string& records);
    // Sets field=value in record index of a data set's file (value "" leaves the field out, so
    // the host's missing value stands).
    void SetField(const std::string& request, int record, const std::string& field, const std::string& value);

    // The fixture at its widest: every text the host hands over (the owner's name and address,
    // crops', manure types', recipients'…) filled to the characters its column holds, every
    // figure other than zero at the largest of its kind (keys, years and codes stay as they are).
    void StretchToTheLongest(const StretchedFixture& how = StretchedFixtures().front());

    HostRun Info() const;
    // "print", "preview" or "preview-print" (both on one SetData); a PDF is written to pdf when
    // given. Every run that lays out pages is held to the layout check (no text over text or
    // touching another, none outside its band or the page, across a frame or a rule, and no word
    // broken inside), whatever else its test looks at.
    HostRun Run(const std::string& command, const std::filesystem::path& pdf = {}) const;
    const std::filesystem::path& Folder() const { return data_; }

private:
    std::string kvhost_;
    std::string library_;
    kvtest::TempFolder temp_{"kv_reporthost_"};
    std::filesystem::path data_;
};

// The run laid out pages (which Run then held to the layout check).
void ExpectPagesLaidOut(const HostRun& run);

// Prints to pdf and gives the words of its page (from 1) as pdftotext places them; expects the
// run to succeed. Needs poppler (kv::report::PopplerAvailable).
std::vector<kv::report::PdfWord> PrintedPageWords(const ReportHost& host, const std::filesystem::path& pdf,
                                                  int page);

// Number of times text occurs in haystack.
size_t Count(const std::string& haystack, const std::string& text);
// The text a label printed: the first trace line "label <name>: <text>", or "<none>".
std::string Printed(const std::string& trace, const std::string& name);
// Every text the label printed, in order.
std::vector<std::string> AllPrinted(const std::string& trace, const std::string& name);
// The number a figure label printed beside its rubric label (figure + "Rubrik"), which must read
// rubric ("(l)", or empty for none): "2.824" is 2824.
double FigureBesideRubric(const std::string& trace, const std::string& figure, const std::string& rubric);
// The value a rubric row printed in its outer column; expects the row's own number beside it.
std::string Rubric(const HostRun& run, const std::string& rubric);

} // namespace kv::reports::testing
