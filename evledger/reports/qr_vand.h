// The water section "Vand": field irrigation against the permit and the reference figure, water
// use in all, in the stable and in the field per livestock unit and per hectare, the use of
// every water meter, for the current period and up to two earlier ones.
#pragma once

#include <array>

#include "evledger/reports/qr_ev.h"
#include "evledger/reports/water_data.h"

namespace kv {

class TqrVand : public TqrEv {
public:
    explicit TqrVand(TReportEnvironment& env);

protected:
    void QuickRepBeforePrint(bool& printReport) override;

private:
    // The six date labels of a heading band: start above end per column.
    using TDateLabels = std::array<report::Label*, 2 * ReportColumns>;
    TDateLabels DateLabels(report::ReportBand& band, const std::string& stem, double top);
    void ShowDates(const TDateLabels& labels) const;
    // The caption shows when one of the three values remains a number other than 0.
    void ShowReferenceRow(report::Label& caption,
                          const std::array<report::Label*, ReportColumns>& values) const;

    TWaterData data_;
    std::array<std::array<report::Label*, ReportColumns>, 12> values_{};
    std::array<report::Label*, 12> captions_{};
    TDateLabels irrigationDates_{}, headerDates_{};
    report::Memo* meterNames_ = nullptr;
    std::array<report::Memo*, ReportColumns> meterUse_{};
};

} // namespace kv
