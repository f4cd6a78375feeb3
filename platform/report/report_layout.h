// One run of a report's layout: bands in the report's order, onto pages.
#pragma once

#include "platform/report/band_report.h"

namespace kv::report {

class ReportLayout {
public:
    ReportLayout(BandReport& report, int pagesBefore) : report_(report), pagesBefore_(pagesBefore) {}
    PreparedReport Run();

private:
    void NewPage();
    void EndPage(bool lastPage);
    void PrintChain(ReportBand* band);
    bool PrintBand(ReportBand& band);
    // False when there was no record.
    bool PrintDetail();
    void PrintSubDetail(SubDetail& sub);
    // The band laid out with its top at 0; false when its BeforePrint left it out.
    bool LayOut(ReportBand& band, PreparedBand& laid);
    // The band's controls as they stand, after its BeforePrint.
    void LayOutControls(ReportBand& band, PreparedBand& laid);
    // The extra height the text took beyond its control's box (0 for one line that fits).
    double LayOutText(TextControl& control, const std::string& text, PreparedBand& laid, double& bottom);
    void Place(PreparedBand laid);
    double Available() const { return bodyBottom_ - y_; }
    double DesignHeight(const ReportBand* band) const;
    // The page footer with its child bands, by their design heights.
    double FooterHeight() const;

    BandReport& report_;
    int pagesBefore_;
    PreparedReport result_;
    bool pageOpen_ = false;
    bool pageHasBody_ = false;
    double y_ = 0;
    double bodyBottom_ = 0;
};

} // namespace kv::report
