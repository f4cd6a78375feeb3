/*
 * Runs the kvhost program on a report library from a test and reads back what it printed. A
 * ReportHost copies the fixtures to a folder of its own, where a test may replace data sets, set
 * single fields or stretch the values to their widest before Run starts the child process. Run
 * returns the exit code, the output and the trace files as a HostRun, and the functions after it
 * search the trace text for printed labels. Changes to the data have to come before the run that
 * should see them.
 */
#include "reports/hosttesting/report_host_run.h"

#include "platform/code_page.h"
#include "platform/file_bytes.h"
#include "reports/hostdata/host_layouts.h"
#include "testing/child_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace kv::reports::testing {

namespace fs = std::filesystem;

namespace {

std::string Quote(const std::string& text) {
    return "'" + text + "'";
}

HostRun Execute(const std::string& command) {
    kvtest::ChildResult child = kvtest::RunShell(command);
    HostRun run;
    run.exitCode = child.ExitCode;
    run.out = std::move(child.Out);
    return run;
}

// A fixture file as records of lines; comment lines stay with the record they precede.
std::vector<std::vector<std::string>> Records(const std::string& bytes) {
    // Starts with one record, so an empty file gives one empty record and back() below has
    // something to refer to.
    std::vector<std::vector<std::string>> records(1);
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) {
        if (line == "---")
            records.emplace_back();
        else
            records.back().push_back(line);
    }
    return records;
}

// The largest figure of the field's kind where the fixture has a figure other than zero (zero is a
// flag to some forms), with the fixture figure's sign or negative; an integer field takes the
// whole part.
std::string LargestFigure(const kvhost::HostField& field, const std::string& figure, StretchedFigures sign) {
    std::string largest = kvhost::LargestFigure(field.widest);
    // Figures such as "0.00" come back unchanged through the first search, and words such as
    // "missing" through the second, which finds a character that belongs in no number.
    if (largest.empty() || figure.empty() || figure.find_first_not_of("-.0") == std::string::npos ||
        figure.find_first_not_of("-.0123456789") != std::string::npos)
        return figure;
    if (field.type == kvhost::FieldType::Int32)
        largest = largest.substr(0, largest.find('.'));
    // A bounded field ignores MostNegative but keeps a minus the fixture has: with a largest
    // figure of 9.99, "0.5" becomes "9.99" and "-1" becomes "-9.99".
    const bool negative = (sign == StretchedFigures::MostNegative && !field.bounded) || figure.front() == '-';
    return (negative ? "-" : "") + largest;
}

// The letters a text of the form is filled with, repeated; the fixture's own text stays in front
// only in the Danish form.
const char* Filler(StretchedText form) {
    switch (form) {
    case StretchedText::WideWords:
        return "WWW MMM ";
    case StretchedText::OneWord:
        return "WMWÆMWØW";
    case StretchedText::DanishLetters:
        break;
    }
    return " Wæmø Måwæ ØWMÆ Mwåø";
}

// A text filled to the characters its column holds: a number held as text (telephone, SE
// number) with nines, a name with the form's letters.
std::string FilledText(const std::string& utf8, int characters, StretchedText form) {
    // In Windows-1252 a letter such as Æ is one byte, so sizes below are character counts and
    // cutting cannot split a letter.
    std::string text = Utf8ToCp1252(utf8);
    if (text.empty() || characters == 0)
        return utf8;
    // Digits, blanks and plus signs alone make a number, which keeps its own digits in every form:
    // "12345678" at 12 characters becomes "123456789999".
    const bool number = text.find_first_not_of("0123456789 +") == std::string::npos;
    const std::string filler = number ? "9" : Utf8ToCp1252(Filler(form));
    if (!number && form != StretchedText::DanishLetters)
        text.clear();
    text.resize(std::min<size_t>(text.size(), static_cast<size_t>(characters)));
    for (size_t i = 0; text.size() < static_cast<size_t>(characters); ++i)
        text += filler[i % filler.size()];
    // A blank at the end would show no letter at the full width. A nine-letter name filled to 30
    // takes 21 characters of the 20-character Danish filler, so the last is its leading blank
    // again and becomes W.
    if (text.back() == ' ')
        text.back() = 'W';
    return Cp1252ToUtf8(text);
}

// A field's value as the stretched fixture hands it over.
std::string Widest(const kvhost::HostField& field, const std::string& value, const StretchedFixture& how) {
    const bool text = field.type == kvhost::FieldType::Text;
    if (how.emptyOptional) {
        // Only texts with a column width are emptied; keys and codes stay, as do bounded figures
        // and those without a largest figure below.
        if (text)
            return kvhost::WidestCharacters(field.widest) > 0 ? "" : value;
        return kvhost::LargestFigure(field.widest).empty() || field.bounded ? value : "missing";
    }
    if (text)
        return FilledText(value, kvhost::WidestCharacters(field.widest), how.text);
    return LargestFigure(field, value, how.figures);
}

// With KORVANE_KEEP_PDFS naming a folder, a run's PDF is kept there under its test's and its
// library's names, so that its pages can be looked at after the test's folder is gone.
void KeepPdf(const fs::path& pdf, const std::string& library) {
    const char* keep = std::getenv("KORVANE_KEEP_PDFS");
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (keep == nullptr || *keep == '\0' || pdf.empty() || test == nullptr || !fs::exists(pdf))
        return;
    std::string name = std::string(test->test_suite_name()) + "." + test->name() + "." +
                       fs::path(library).stem().string() + "." + pdf.filename().string();
    // Names of parameterised tests contain slashes, which would otherwise be taken as folders in
    // the path.
    std::replace(name.begin(), name.end(), '/', '_');
    fs::create_directories(keep);
    fs::copy_file(pdf, fs::path(keep) / name, fs::copy_options::overwrite_existing);
}

} // namespace

// data_ is built from temp_, so temp_ has to be initialised first. Working on copies leaves the
// shared fixtures untouched by SetField and the stretching.
ReportHost::ReportHost(std::string kvhost, std::string library, const fs::path& fixtures)
    : kvhost_(std::move(kvhost)), library_(std::move(library)), data_(temp_ / "data") {
    fs::create_directories(data_);
    for (const auto& entry : fs::directory_iterator(fixtures))
        if (entry.is_regular_file() && entry.path().extension() == ".rec")
            fs::copy_file(entry.path(), data_ / entry.path().filename());
}

// Empty records delete the file, so the data set is absent rather than present without lines.
void ReportHost::SetDataSet(const std::string& request, const std::string& records) {
    const fs::path file = data_ / (request + ".rec");
    if (records.empty())
        fs::remove(file);
    else
        ReplaceFileContents(file, records);
}

// Rewrites the whole file with one field changed, adding empty records until the index exists. An
// empty value only removes the field; if that leaves a single record without lines, the text is
// empty and SetDataSet deletes the file.
void ReportHost::SetField(const std::string& request, int record, const std::string& field,
                          const std::string& value) {
    const fs::path file = data_ / (request + ".rec");
    std::string bytes;
    if (ReadWholeFile(file, bytes) != 0)
        throw std::runtime_error("ingen fil " + file.string());
    auto records = Records(bytes);
    while (static_cast<int>(records.size()) <= record)
        records.emplace_back();
    auto& lines = records[static_cast<size_t>(record)];
    // The equals sign in the prefix keeps a change to Areal from also removing ArealPlantedaekke.
    // Earlier duplicates of the field all go.
    std::erase_if(lines, [&](const std::string& line) { return line.rfind(field + "=", 0) == 0; });
    if (!value.empty())
        lines.push_back(field + "=" + value);
    std::string text;
    for (size_t i = 0; i < records.size(); ++i) {
        if (i > 0)
            text += "---\n";
        for (const std::string& line : records[i])
            text += line + "\n";
    }
    SetDataSet(request, text);
}

// Three text forms, each with largest and most negative figures, and one with optional values left
// out. In the last, the text and figure settings have no effect, because Widest returns before it
// uses them.
const std::vector<StretchedFixture>& StretchedFixtures() {
    static const std::vector<StretchedFixture> fixtures = {
        {"DanishLetters", StretchedText::DanishLetters, StretchedFigures::Largest},
        {"DanishLettersNegative", StretchedText::DanishLetters, StretchedFigures::MostNegative},
        {"WideWords", StretchedText::WideWords, StretchedFigures::Largest},
        {"WideWordsNegative", StretchedText::WideWords, StretchedFigures::MostNegative},
        {"OneWord", StretchedText::OneWord, StretchedFigures::Largest},
        {"OneWordNegative", StretchedText::OneWord, StretchedFigures::MostNegative},
        {"EmptyOptional", StretchedText::DanishLetters, StretchedFigures::Largest, true},
    };
    return fixtures;
}

const StretchedFixture& StretchedFixtureNamed(const std::string& name) {
    for (const StretchedFixture& fixture : StretchedFixtures())
        if (fixture.name == name)
            return fixture;
    throw std::invalid_argument("no stretched fixture " + name);
}

void PrintTo(const StretchedFixture& fixture, std::ostream* out) {
    *out << fixture.name;
}

std::string StretchedFixtureName(const ::testing::TestParamInfo<StretchedFixture>& info) {
    return info.param.name;
}

// Rewrites each fixture that has a layout, line by line. Only fields the fixture names are
// stretched; separators, comments and unknown names pass through unchanged.
void ReportHost::StretchToTheLongest(const StretchedFixture& how) {
    for (const auto& entry : fs::directory_iterator(data_)) {
        if (entry.path().extension() != ".rec")
            continue;
        const kvhost::HostLayout* layout = kvhost::FindLayout(entry.path().stem().string());
        if (layout == nullptr)
            continue;
        std::string bytes;
        if (ReadWholeFile(entry.path(), bytes) != 0)
            throw std::runtime_error("ingen fil " + entry.path().string());
        std::string text;
        std::istringstream in(bytes);
        for (std::string line; std::getline(in, line);) {
            const size_t equals = line.find('=');
            const kvhost::HostField* field =
                equals == std::string::npos ? nullptr : kvhost::FindField(*layout, line.substr(0, equals));
            if (field != nullptr)
                line = line.substr(0, equals + 1) + Widest(*field, line.substr(equals + 1), how);
            text += line + "\n";
        }
        ReplaceFileContents(entry.path(), text);
    }
}

HostRun ReportHost::Info() const {
    return Execute(Quote(kvhost_) + " report " + Quote(library_) + " info");
}

HostRun ReportHost::Run(const std::string& command, const fs::path& pdf) const {
    const fs::path trace = data_.parent_path() / "trace.txt";
    // The trace files are removed before the run, so that a child that fails early cannot leave an
    // earlier run's text to be read as its own.
    fs::remove(trace);
    std::string line = Quote(kvhost_) + " report " + Quote(library_) + " " + command + " " +
                       Quote(data_.string()) + " --trace " + Quote(trace.string()) + " --clock " +
                       Quote(FixedPrintTime);
    if (!pdf.empty())
        line += " --pdf " + Quote(pdf.string());
    const fs::path previewTrace = data_.parent_path() / "preview-trace.txt";
    fs::remove(previewTrace);
    const fs::path layout = data_.parent_path() / "layout-check.txt";
    fs::remove(layout);
    line += " --layout-check " + Quote(layout.string());
    if (command == "preview" || command == "preview-print")
        line += " --close-preview";
    if (command == "preview-print")
        line += " --preview-trace " + Quote(previewTrace.string());
    HostRun run = Execute(line);
    KeepPdf(pdf, library_);
    ReadWholeFile(trace, run.trace);
    ReadWholeFile(previewTrace, run.previewTrace);
    ReadWholeFile(layout, run.layout);
    // An empty trace means no pages were laid out, so there is no layout to judge;
    // ExpectPagesLaidOut is the check for that case.
    if (!run.trace.empty()) {
        EXPECT_EQ(run.layout, "") << "the pages' layout, kvhost report " << command;
    }
    return run;
}

void ExpectPagesLaidOut(const HostRun& run) {
    EXPECT_FALSE(run.trace.empty()) << "no pages were laid out: " << run.out;
}

std::vector<kv::report::PdfWord> PrintedPageWords(const ReportHost& host, const fs::path& pdf, int page) {
    const HostRun run = host.Run("print", pdf);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    return kv::report::PdfPageWords(pdf, page);
}

// Counts overlapping matches too, as the search moves on by one character: "aa" is found twice in
// "aaa".
size_t Count(const std::string& haystack, const std::string& text) {
    size_t count = 0;
    for (size_t at = haystack.find(text); at != std::string::npos; at = haystack.find(text, at + 1))
        ++count;
    return count;
}

std::vector<std::string> AllPrinted(const std::string& trace, const std::string& name) {
    std::vector<std::string> texts;
    // The colon ends the name, so a search for Areal does not return the label Areal2.
    const std::string key = "    label " + name + ": ";
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0)
            texts.push_back(line.substr(key.size()));
    return texts;
}

std::string Printed(const std::string& trace, const std::string& name) {
    const auto texts = AllPrinted(trace, name);
    return texts.empty() ? "<none>" : texts.front();
}

double FigureBesideRubric(const std::string& trace, const std::string& figure, const std::string& rubric) {
    EXPECT_EQ(Printed(trace, figure + "Rubrik"), rubric) << figure;
    std::string text = Printed(trace, figure);
    // The points must go before the comma is turned into one: "1.234,50" becomes "1234,50" and
    // then 1234.5. The other way round the decimal point would be erased as well, giving 123450.
    std::erase(text, '.');
    std::replace(text.begin(), text.end(), ',', '.');
    try {
        return std::stod(text);
    } catch (const std::exception&) {
        ADD_FAILURE() << figure << " printed no number: " << text;
        return 0;
    }
}

// For rubric "12" the label rub12 must read "(12)", and the text of num12 is returned. A mismatch
// fails the test but does not stop it.
std::string Rubric(const HostRun& run, const std::string& rubric) {
    EXPECT_EQ(Printed(run.trace, "rub" + rubric), "(" + rubric + ")") << rubric;
    return Printed(run.trace, "num" + rubric);
}

} // namespace kv::reports::testing
