// Where the ordering dialog sends a job: the preview window, one section after the other, or a
// printer of the machine.
#pragma once

#include <string>

#include "evledger/reports/report_production.h"

namespace kv {

// Each section in the preview window, which returns when the user has closed it. With
// closeWhenFirstPageShows (a test switch) the window closes itself once its first page shows.
class TPreviewReportOutput : public TReportOutput {
public:
    explicit TPreviewReportOutput(bool closeWhenFirstPageShows)
        : closeWhenFirstPageShows_(closeWhenFirstPageShows) {}
    void Output(TqrEv& section, const report::PreparedReport& pages, int copies) override;
    int Shown() const { return shown_; }

private:
    bool closeWhenFirstPageShows_;
    int shown_ = 0;
};

// Each section on the printer of that index among the machine's printers (-1 the default one).
class TPrinterReportOutput : public TReportOutput {
public:
    TPrinterReportOutput(int printerIndex, std::string title)
        : printerIndex_(printerIndex), title_(std::move(title)) {}
    void Output(TqrEv& section, const report::PreparedReport& pages, int copies) override;

private:
    int printerIndex_;
    std::string title_;
};

} // namespace kv
