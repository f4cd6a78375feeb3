// The base report form every report of a library derives from: an A4 report with the suite's
// page header and footer, the print and preview runs, the printer choice and the data-set list.
#pragma once

#include "platform/report/band_report.h"
#include "reports/framework/data_set_list.h"

#include <string>

namespace kv::reports {

class TBasisRapport {
public:
    TBasisRapport();
    virtual ~TBasisRapport();
    TBasisRapport(const TBasisRapport&) = delete;
    TBasisRapport& operator=(const TBasisRapport&) = delete;

    // Builds the bands; a report adds its own after calling this one.
    virtual void CreateForm();

    // Print on the chosen printer or PDF file; code 9 and the reason on failure.
    virtual bool PrintReport();
    // The suite's preview window, modal; code 8 on failure.
    virtual bool PreviewReport();
    // Keeps the host's list; a report looks its data sets up here. Code 6 on failure.
    virtual bool AssignData(kv_strings* dataSets);
    virtual bool HasData() { return true; }

    // Copies and the printer's index among the available ones (-1 the default); code 7 when
    // the index names no printer.
    bool ApplyPrinterOptions(int32_t copies, int32_t printerIndex, int32_t reserved);
    // A text ending ".pdf" is a PDF file to write, any other text names a printer; empty
    // leaves the choice to the printer index.
    void SetPrinterPort(const std::string& port) { printerPort_ = port; }
    const std::string& PrinterPort() const { return printerPort_; }
    int32_t Copies() const { return copies_; }
    // Whether Page Up, Page Down, Home and End page through the preview.
    bool PreviewPagesWithKeys() const { return previewPagingKeys_; }

    report::BandReport Rapport;
    report::ReportBand* phbRap = nullptr;
    report::ReportBand* pfbRap = nullptr;
    report::Label* lblKorvane = nullptr;
    report::Label* lblRapportNavn = nullptr;
    report::Label* lblPeriode = nullptr;
    report::SystemData* lblSidenummer = nullptr;
    report::Label* lblFagcenter = nullptr;
    report::Label* lblbruger = nullptr;
    report::Label* lblejendom = nullptr;

protected:
    // The page's orientation, for a report to set before CreateForm lays out the base bands.
    void UseOrientation(report::Orientation orientation) { orientation_ = orientation; }
    // A report whose preview has no key handler: the paging keys do nothing there.
    void UsePreviewWithoutPagingKeys() { previewPagingKeys_ = false; }
    const DataSetList& DataSets() const { return dataSetList_; }
    // The title of the PDF document and of the print job.
    virtual std::string DocumentTitle() const;

private:
    report::PreparedReport PrepareRun();
    void Output(const report::PreparedReport& prepared);

    DataSetList dataSetList_;
    std::string printerPort_;
    int32_t copies_ = 1;
    int32_t printerIndex_ = -1;
    report::Orientation orientation_ = report::Orientation::Portrait;
    bool previewPagingKeys_ = true;
};

} // namespace kv::reports
