// A banded report on an A4 page: page header and footer, title, groups, the detail band with
// its sub-details, and the summary, each band with its child chain. Prepare lays it out into
// pages; the outputs (PDF, page images, printer, preview) paint what Prepare produced.
#pragma once

#include "platform/format_settings.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report_band.h"
#include "platform/report/report_clock.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv::report {

enum class Orientation { Portrait, Landscape };

struct PageSetup {
    Orientation orientation = Orientation::Portrait;
    double leftMargin = 10; // mm
    double rightMargin = 10;
    double topMargin = 10;
    double bottomMargin = 10;
};

// A group header printed whenever its expression gives a value other than the previous
// record's, with its footer printed when the group ends.
struct ReportGroup {
    ReportBand* header = nullptr;
    ReportBand* footer = nullptr; // optional
    std::function<std::string()> expression;
};

// Records printed after each record of the detail band: the header, one detail per record while
// needData answers true, and the footer. With printIfEmpty the header and footer print also
// when there is no record.
struct SubDetail {
    ReportBand* header = nullptr;
    ReportBand* detail = nullptr;
    ReportBand* footer = nullptr;
    std::function<void()> first; // before the first needData of a run
    std::function<void(bool& moreData)> needData;
    bool printIfEmpty = true;
};

class BandReport {
public:
    BandReport();
    ~BandReport();
    BandReport(const BandReport&) = delete;
    BandReport& operator=(const BandReport&) = delete;

    PageSetup page;
    bool firstPageHeader = true;
    bool lastPageFooter = true;
    bool printIfEmpty = true; // without it, a run with no record gives no page at all
    ReportClock clock = SystemClock();
    FormatSettings formatSettings = DefaultFormatSettings();

    // The detail band prints once per record: recordCount records, or while needData answers
    // true, or once when neither is set.
    int recordCount = -1;
    std::function<void(bool& moreData)> needData;
    std::function<void()> first; // before the first record of a run

    // Events of a run: beforePrint at the start of each run (preparation and output alike; false
    // ends the run with no page), onStartPage at each new page, afterPrint after output,
    // afterPreview when the preview closes.
    std::function<void(BandReport& report, bool& printReport)> beforePrint;
    std::function<void(BandReport& report)> onStartPage;
    std::function<void(BandReport& report)> afterPrint;
    std::function<void(BandReport& report)> afterPreview;

    // The one band of each kind; AddBand replaces an earlier band of the same kind.
    ReportBand& AddBand(BandType type, const std::string& name, double heightMm);
    ReportBand& AddChild(ReportBand& parent, const std::string& name, double heightMm);
    ReportGroup& AddGroup(const std::string& headerName, double heightMm,
                          std::function<std::string()> expression);
    ReportBand& AddGroupFooter(ReportGroup& group, const std::string& name, double heightMm);
    SubDetail& AddSubDetail(const std::string& name, double heightMm);
    ReportBand& AddSubDetailHeader(SubDetail& sub, const std::string& name, double heightMm);
    ReportBand& AddSubDetailFooter(SubDetail& sub, const std::string& name, double heightMm);

    ReportBand* Band(BandType type) const;
    ReportBand* FindBand(const std::string& name) const;
    // Every band of the report in the order it was added (child bands among them).
    std::vector<ReportBand*> Bands() const;

    // The page size in mm for the orientation (A4), and the printable width between the margins.
    QSizeF PageSize() const;
    double PrintableWidth() const;

    // While a run lays out: the page number across the job, the job's page count (0 during the
    // counting run), the record number from 1.
    int PageNumber() const { return pageNumber_; }
    int PageCount() const { return pageCount_; }
    int RecordNumber() const { return recordNumber_; }

    // The control's text as it prints now: its text before the page number of the page being laid
    // out, or before the date and time by the clock.
    std::string SystemText(const SystemData& control) const;

    // Lays the report out alone: a counting run, then the run with the page count known.
    PreparedReport Prepare();
    // One run: its pages numbered from pagesBefore + 1, jobPageCount the job's total (0 unknown).
    PreparedReport Run(int pagesBefore, int jobPageCount);

    void NotifyAfterPrint() {
        if (afterPrint)
            afterPrint(*this);
    }
    void NotifyAfterPreview() {
        if (afterPreview)
            afterPreview(*this);
    }

private:
    friend class ReportLayout;
    std::vector<std::unique_ptr<ReportBand>> bands_;
    std::vector<std::unique_ptr<ReportGroup>> groups_;
    std::vector<std::unique_ptr<SubDetail>> subDetails_;
    int pageNumber_ = 0;
    int pageCount_ = 0;
    int recordNumber_ = 0;
};

// Reports printed as one job: page numbers run across them and each knows the job's page count.
PreparedReport PrepareJob(const std::vector<BandReport*>& reports);

} // namespace kv::report
