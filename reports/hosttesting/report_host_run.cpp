#include "reports/hosttesting/report_host_run.h"

#include "platform/code_page.h"
#include "platform/file_bytes.h"
#include "reports/hostdata/host_layouts.h"
#include "testing/child_process.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The largest figure of the field's kind, with the fixture figure's sign, where the fixture has a
// figure other than zero (zero is a flag to some forms); an integer field takes the whole part.
std::string LargestFigure(const kvhost::HostField& field, const std::string& figure) {
    std::string largest = kvhost::LargestFigure(field.widest);
    if (largest.empty() || figure.empty() || figure.find_first_not_of("-.0") == std::string::npos ||
        figure.find_first_not_of("-.0123456789") != std::string::npos)
        return figure;
    if (field.type == kvhost::FieldType::Int32)
        largest = largest.substr(0, largest.find('.'));
    return (figure.front() == '-' ? "-" : "") + largest;
}

// A text filled to the characters its column holds: a number held as text (telephone, SE
// number) with nines, a name with words of the widest letters, Danish ones among them.
std::string FilledText(const std::string& utf8, int characters) {
    std::string text = Utf8ToCp1252(utf8);
    if (text.empty() || characters == 0)
        return utf8;
    const bool number = text.find_first_not_of("0123456789 +") == std::string::npos;
    const std::string filler = number ? "9" : Utf8ToCp1252(" Wæmø Måwæ ØWMÆ Mwåø");
    text.resize(std::min<size_t>(text.size(), static_cast<size_t>(characters)));
    for (size_t i = 0; text.size() < static_cast<size_t>(characters); ++i)
        text += filler[i % filler.size()];
    if (text.back() == ' ')
        text.back() = 'W';
    return Cp1252ToUtf8(text);
}

// A field's value at the widest the host can hand it over.
std::string Widest(const kvhost::HostField& field, const std::string& value) {
    if (field.type == kvhost::FieldType::Text)
        return FilledText(value, kvhost::WidestCharacters(field.widest));
    return LargestFigure(field, value);
}

} // namespace

ReportHost::ReportHost(std::string kvhost, std::string library, const fs::path& fixtures)
    : kvhost_(std::move(kvhost)), library_(std::move(library)), data_(temp_ / "data") {
    fs::create_directories(data_);
    for (const auto& entry : fs::directory_iterator(fixtures))
        if (entry.is_regular_file() && entry.path().extension() == ".rec")
            fs::copy_file(entry.path(), data_ / entry.path().filename());
}

void ReportHost::SetDataSet(const std::string& request, const std::string& records) {
    const fs::path file = data_ / (request + ".rec");
    if (records.empty())
        fs::remove(file);
    else
        ReplaceFileContents(file, records);
}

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

void ReportHost::StretchToTheLongest() {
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
                line = line.substr(0, equals + 1) + Widest(*field, line.substr(equals + 1));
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
    ReadWholeFile(trace, run.trace);
    ReadWholeFile(previewTrace, run.previewTrace);
    ReadWholeFile(layout, run.layout);
    return run;
}

void ExpectCleanLayout(const HostRun& run, const std::vector<LayoutAllowance>& allowed) {
    EXPECT_FALSE(run.trace.empty()) << "no pages were laid out: " << run.out;
    std::string faults;
    std::istringstream in(run.layout);
    for (std::string line; std::getline(in, line);) {
        // "page N fault control [other]: texts"
        std::istringstream words(line.substr(0, line.find(':')));
        std::string page, number, fault, control, other;
        words >> page >> number >> fault >> control >> other;
        const bool pardoned = std::any_of(allowed.begin(), allowed.end(), [&](const LayoutAllowance& a) {
            if (fault == "overlap")
                return (a.control == control && a.other == other) ||
                       (a.control == other && a.other == control);
            return fault == "outside-band" && a.other.empty() && a.control == control;
        });
        if (!pardoned)
            faults += line + "\n";
    }
    EXPECT_EQ(faults, "") << "the pages' layout";
}

size_t Count(const std::string& haystack, const std::string& text) {
    size_t count = 0;
    for (size_t at = haystack.find(text); at != std::string::npos; at = haystack.find(text, at + 1))
        ++count;
    return count;
}

std::vector<std::string> AllPrinted(const std::string& trace, const std::string& name) {
    std::vector<std::string> texts;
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
    std::erase(text, '.');
    std::replace(text.begin(), text.end(), ',', '.');
    try {
        return std::stod(text);
    } catch (const std::exception&) {
        ADD_FAILURE() << figure << " printed no number: " << text;
        return 0;
    }
}

std::string Rubric(const HostRun& run, const std::string& rubric) {
    EXPECT_EQ(Printed(run.trace, "rub" + rubric), "(" + rubric + ")") << rubric;
    return Printed(run.trace, "num" + rubric);
}

} // namespace kv::reports::testing
