// The pesticide section "Pesticider": the products used in the current period by type with
// hazard class, amount and unit; active substance in all, per hectare and the reference figure,
// and the treatment index against its targets per pest group, for the current period and up to
// two earlier ones; and the treatment index per crop of the current period with the farm's totals.
#pragma once

#include <array>

#include "evledger/reports/pesticide_data.h"
#include "evledger/reports/qr_ev.h"

namespace kv {

class TqrEvPesticider : public TqrEv {
public:
    explicit TqrEvPesticider(TReportEnvironment& env);

protected:
    void QuickRepBeforePrint(bool& printReport) override;

private:
    using TCells = std::array<report::Label*, ReportColumns>;
    void BuildProductRows();
    void FillProductMemos();
    // Brings the treatment-index totals of every shown period up to date: each period is made
    // current for a moment while the area's datasets open again. The current period is restored
    // also when that fails.
    void RecomputeTreatmentIndex();
    void FillTreatmentIndexColumns();
    void FillCropTreatmentIndex();
    TIndexColumn ReadIndex(int periodId);

    TPesticideData data_;
    std::array<std::array<report::Memo*, 4>, 4> productMemos_{}; // per category: name, class, amount, unit
    report::Label *productStart_ = nullptr, *productEnd_ = nullptr;
    std::array<TCells, 2> substanceDates_{}, indexDates_{};
    std::array<TCells, 3> substanceCells_{};
    std::array<TCells, 8> indexBI_{}, indexTarget_{};
    std::array<report::Memo*, 12> cropMemos_{}; // crop, ha, then BI and Mål of five groups
    // The farm totals below the crops: area, then BI and Mål of five groups (null where unused).
    std::array<std::array<report::Label*, 12>, 5> farmCells_{};
};

} // namespace kv
