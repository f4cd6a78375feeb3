#include "evledger/reports/dialog/report_outputs.h"

#include "evledger/reports/qr_ev.h"
#include "platform/report/preview/printer_output.h"
#include "platform/report/preview/report_preview.h"

namespace kv {

void TPreviewReportOutput::Output(TqrEv& section, const report::PreparedReport& pages, int copies) {
    (void)copies; // a preview shows one copy
    report::PreviewOptions options;
    options.closeWhenFirstPageShows = closeWhenFirstPageShows_;
    report::TQRKvPreviewInterface::ShowModal(pages, options);
    ++shown_;
    section.Report.NotifyAfterPreview();
}

void TPrinterReportOutput::Output(TqrEv& section, const report::PreparedReport& pages, int copies) {
    report::PrintReport(pages, "", printerIndex_, copies, title_);
    section.Report.NotifyAfterPrint();
}

} // namespace kv
