/*
 * Hands a section's finished pages to the preview window or to the print callback, then tells the
 * section's report which of the two has happened, so its follow-up runs only after the output call
 * has returned.
 */
#include "evledger/reports/dialog/report_outputs.h"

#include "evledger/reports/qr_ev.h"
#include "platform/report/preview/report_preview.h"

namespace kv {

void TPreviewReportOutput::Output(TqrEv& section, report::PreparedReport pages, int copies) {
    (void)copies; // a preview shows one copy
    report::PreviewOptions options;
    options.closeWhenFirstPageShows = closeWhenFirstPageShows_;
    if (print_) {
        // Capturing pages by reference relies on ShowModal returning only after the window has
        // closed.
        options.print = [this, &pages] { print_(pages, 1); };
    }
    options.printFailed = printFailed_;
    report::TQRKvPreviewInterface::ShowModal(pages, options);
    ++shown_;
    section.Report.NotifyAfterPreview();
}

void TPrinterReportOutput::Output(TqrEv& section, report::PreparedReport pages, int copies) {
    print_(pages, copies);
    section.Report.NotifyAfterPrint();
}

} // namespace kv
