// One print job of the accounts, as the ordering dialog runs it: every chosen section prepared
// once to count its pages, then output in the tree's order with page numbers that run through
// the job. A section that reuses its prepared pages sends them out with the job's page count filled
// in, unless the property or norm file was written since; any other runs again for its output.
// The output (preview, printer or one PDF file) is given by the caller.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "evledger/reports/report_tree.h"
#include "platform/report/prepared_report.h"

namespace kv {

class TdmUdskrifter;
class TqrEv;

// The choice images of a tree node.
enum TReportImage { imgChosen = 0, imgChosenGroup = 1, imgNotChosen = 2, imgNotAvailable = 3 };

struct TReportNodeState {
    int Image = imgNotChosen;
    TqrEv* Data = nullptr; // the section object once the node was prepared
    int Pages = 0;         // the pages of its preparation in the last job
};
using TReportTreeState = std::array<TReportNodeState, ReportNodeCount>;

// Where a job's sections go.
class TReportOutput {
public:
    virtual ~TReportOutput() = default;
    // The section's pages (the output's to keep), copies times; raises on failure.
    virtual void Output(TqrEv& section, report::PreparedReport pages, int copies) = 0;
    // After the last section (the PDF file written); raises on failure.
    virtual void Finish() {}
};

// The whole job into one PDF file, each section copies times, written through a temporary file
// once every section has been output, so a failed job leaves no file behind.
class TPdfReportOutput : public TReportOutput {
public:
    TPdfReportOutput(std::string path, std::string title)
        : path_(std::move(path)), title_(std::move(title)) {}
    void Output(TqrEv& section, report::PreparedReport pages, int copies) override;
    void Finish() override;
    // The job's pages as they go to the file.
    const report::PreparedReport& Pages() const { return job_; }

private:
    std::string path_, title_;
    report::PreparedReport job_;
};

struct TReportProduction {
    // The periods before the current one (the period box's item 0..2); -1 leaves each section's
    // last value.
    int PreviousPeriods = -1;
    int Copies = 1;
    // The error box (the text as the user reads it).
    std::function<void(const std::string& text)> ShowError;
    // The progress dialog of the preparation pass: its maximum, a step per node, its end.
    std::function<void(int maximum)> ProgressStart;
    std::function<void()> ProgressStep;
    std::function<void()> ProgressEnd;
    // Lets windows repaint between the sections of the output pass.
    std::function<void()> ProcessMessages;

    // Runs the job over the tree's state; false after an error, which has been shown. A failed
    // preparation outputs nothing; a failed output skips the later sections and does not finish.
    bool Produce(TdmUdskrifter& dm, TReportTreeState& tree, TReportOutput& output) const;
};

// Whether the node prints in a job with the tree's images: chosen itself and, for a child, its
// group switched on.
bool NodeChosen(const TReportTreeState& tree, int index);

// Empty when the job has a section to print; otherwise what the user is told instead.
std::string NothingToPrintText(const TReportTreeState& tree);

// The box texts of a failed preparation and a failed output of the class.
std::string PreparationErrorText(const std::string& className, const std::string& error);
std::string OutputErrorText(const std::string& className, const std::string& error);

} // namespace kv
