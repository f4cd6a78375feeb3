// The energy section "Energi": consumption per electricity meter and per fuel in the registered
// unit and in 1000 MJ, the farm's total with the stable's and the field's shares, and the
// stable's use per livestock unit and the field's per cultivated hectare against the reference
// figures, for the current period and up to two earlier ones.
#pragma once

#include <array>

#include "evledger/reports/energy_data.h"
#include "evledger/reports/qr_ev.h"

namespace kv {

class TqrEnergi : public TqrEv {
public:
    explicit TqrEnergi(TReportEnvironment& env);

    void AfterOutput() override;

protected:
    void QuickRepBeforePrint(bool& printReport) override;

private:
    using TDateLabels = std::array<report::Label*, 2 * ReportColumns>;
    using TRowLabels = std::array<report::Label*, ReportColumns>;
    // A heading band's title and its six date labels.
    TDateLabels HeadingWithDates(report::ReportBand& band, const std::string& stem, const std::string& title);
    void ShowDates(const TDateLabels& labels) const;
    bool ColumnShown(int column) const;
    TRowLabels Row(report::ReportBand& band, const std::string& stem, const std::string& caption, double top,
                   report::Label** captionLabel = nullptr);
    // The per-unit section (stable per DE, field per ha): its list band and its totals band.
    struct TPerUnit {
        std::array<report::Memo*, 1 + ReportColumns> Memos{};
        TRowLabels Total{}, RefEl{}, RefAll{};
        report::Label *RefElCaption = nullptr, *RefAllCaption = nullptr;
        TDateLabels Dates{};
    };
    void BuildPerUnit(TPerUnit& part, report::ReportBand& list, report::ReportBand& totals,
                      const std::string& stem, const std::string& title, const std::string& totalCaption);
    void FillPerUnitList(TPerUnit& part, bool stable);
    void FillPerUnitTotals(TPerUnit& part, bool stable, bool& printBand);

    TEnergyData data_;
    TDateLabels kwhDates_{}, mjDates_{};
    std::array<report::Memo*, 2 + 2 * ReportColumns> kwhMemos_{};
    std::array<report::Memo*, 1 + ReportColumns> mjMemos_{};
    std::array<TRowLabels, 3> totals_{};
    TPerUnit stable_, field_;
};

} // namespace kv
