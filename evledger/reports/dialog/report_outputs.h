// Where the ordering dialog sends a job: the preview window, one section after the other, or a
// printer of the machine.
#pragma once

#include <functional>
#include <string>

#include "evledger/reports/report_production.h"

namespace kv {

// Prints a section's pages copies times on the printer the job chose; raises when it cannot.
using TPrintPages = std::function<void(const report::PreparedReport& pages, int copies)>;

// Each section in the preview window, which returns when the user has closed it. With
// closeWhenFirstPageShows (a test switch) the window closes itself once its first page shows.
// The window's print button prints one copy through print; without it (a job to a PDF file) the
// button does nothing. printFailed gets the reason a print from the window failed.
class TPreviewReportOutput : public TReportOutput {
public:
    explicit TPreviewReportOutput(bool closeWhenFirstPageShows, TPrintPages print = {},
                                  std::function<void(const std::string&)> printFailed = {})
        : closeWhenFirstPageShows_(closeWhenFirstPageShows), print_(std::move(print)),
          printFailed_(std::move(printFailed)) {}
    void Output(TqrEv& section, report::PreparedReport pages, int copies) override;
    int Shown() const { return shown_; }

private:
    bool closeWhenFirstPageShows_;
    TPrintPages print_;
    std::function<void(const std::string&)> printFailed_;
    int shown_ = 0;
};

// Each section through print, on the printer the job chose.
class TPrinterReportOutput : public TReportOutput {
public:
    explicit TPrinterReportOutput(TPrintPages print) : print_(std::move(print)) {}
    void Output(TqrEv& section, report::PreparedReport pages, int copies) override;

private:
    TPrintPages print_;
};

} // namespace kv
