// The section "Næringsstoffer  -  stald- og markbalancer" of the printed accounts: one object
// printed once per chosen nutrient, each run showing the stable balance of the livestock manure
// and the field balance with its surplus, reference figures and efficiencies, in three period
// columns (the current period at the right). After the nitrogen section has been output it
// stores the periods' utilisation requirements in the manure-applied totals.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "evledger/reports/qr_ev.h"
#include "evledger/reports/requirement_writeback.h"
#include "evledger/reports/stald_og_mark_source.h"

namespace kv {

class TqrEvStaldOgMarkbalance : public TqrEv {
public:
    // On the program's balance engine.
    explicit TqrEvStaldOgMarkbalance(TReportEnvironment& env);
    TqrEvStaldOgMarkbalance(TReportEnvironment& env, std::unique_ptr<TStaldOgMarkSource> source);
    ~TqrEvStaldOgMarkbalance() override;

    // The nutrient of the next run (0 N … 6 Zn), selected in the balance engine.
    void SelectNode(int variant) override;
    // After the nitrogen section went out: the requirements of its periods into the
    // manure-applied totals, in one transaction; a failure raises and writes nothing.
    void AfterOutput() override;

    // The requirements of the last run of the nitrogen section, one entry per period it showed
    // whose requirements could be worked out.
    const std::vector<TPeriodRequirements>& Requirements() const { return requirements_; }

protected:
    void QuickRepBeforePrint(bool& printReport) override;
    void AfterPrint() override;

private:
    struct RowBand {
        StaldRow row;
        report::ReportBand* band = nullptr;
        report::Label* text = nullptr;
        std::array<report::Label*, 3> values{}; // columns 1, 2, 3
        report::RichText* rich = nullptr;
    };

    void Build();
    void ApplyPendingKons();
    void SetCaptions();
    void HeaderBeforePrint(RowBand& rb);
    void ValueBeforePrint(RowBand& rb, bool& printBand);
    void PlantEfficiencyBeforePrint(RowBand& rb);
    void CorrectedEfficiencyBeforePrint(RowBand& rb);
    void TextBeforePrint(RowBand& rb, bool& printBand);
    int Nutrient() const;

    std::unique_ptr<TStaldOgMarkSource> source_;
    std::vector<std::unique_ptr<RowBand>> rows_;
    // The field-balance figures the efficiency rows use again, per column.
    std::array<std::array<double, 3>, 5> kept_{}; // by KeptColumn, None left out
    std::array<double, 3> manureRequirement_{};
    std::array<double, 3> otherRequirement_{};
    // The requirements of the last N run, which the output of the N node writes back: the other
    // nutrients' runs of the job come in between when the output pass reuses the prepared pages.
    std::vector<TPeriodRequirements> requirements_;
};

} // namespace kv
