// The farm-gate nutrient account of the printed accounts ("Næringsstoffer  -  bedriften"), one
// section per nutrient: what entered and left the farm in each of up to three periods, the
// surplus in kg and per ha of cultivated land, and the reference figure. The seven nutrient
// sections are this one class, each object configured by its nutrient.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "evledger/reports/farm_gate_rows.h"
#include "evledger/reports/qr_ev.h"
#include "evledger/reports/section_classes.h"

namespace kv {

class TDataSet;

class TqrEvNaeringsstofferBedrift : public TqrEv {
public:
    // The nutrient's account (0 N … 6 Zn) on the report module's farm-gate dataset.
    TqrEvNaeringsstofferBedrift(TReportEnvironment& env, int nutrient);
    ~TqrEvNaeringsstofferBedrift() override;

    const FarmGateNutrient& Nutrient() const { return nutrient_; }

protected:
    void QuickRepBeforePrint(bool& printReport) override;
    void AfterPrint() override;

private:
    struct AccountRow {
        FarmGateRow row;
        std::array<report::Label*, 3> values{};
    };

    void Build();
    report::ReportBand& RowBand(const std::string& band, const std::string& label, const std::string& text,
                                bool bold, std::array<report::Label*, 3>* values);
    report::ReportBand& TextBand(const std::string& band, const std::string& control);
    void RefreshSources();
    void StartAccount();
    void FillRow(AccountRow& row, bool& printBand);
    void Totals(const std::array<report::Label*, 3>& labels, const std::array<double, 3>& totals);
    void Surplus();
    void Reference();
    void Text(report::ReportBand& band, const std::string& field, bool& printBand);
    bool ColumnExists(std::size_t c) const { return !periodStart_[c].empty(); }
    double ColumnValue(const std::string& column) const;
    void CloseSource();

    TDataSet& Data() const;

    const FarmGateNutrient& nutrient_;
    std::vector<std::unique_ptr<AccountRow>> rows_;
    std::array<report::Label*, 6> periodLabels_{}; // start 1..3, end 1..3
    std::array<report::Label*, 3> supplied_{}, removed_{}, kgTotal_{}, kgPerHa_{}, reference_{};

    // The state of one run.
    std::array<std::string, 3> periodStart_, periodEnd_;
    std::array<double, 3> suppliedTotal_{}, removedTotal_{}, area_{};
};

// How the job makes the nutrient's section ("TqrEvKvaelstofregnskab" for 0 …).
TSectionFactory FarmGateSection(int nutrient);

} // namespace kv
