// "Indledning": the property (owner, address, SE number, environmental authority, the farm's
// activities, area and livestock units, approvals, resource and environmental parameters), the
// user's comments to each, and "Bedriftens vigtigste nøgletal": ten key figures for the current
// period and up to two previous ones (column 1, the current period, rightmost).
#pragma once

#include <array>
#include <string>

#include "evledger/reports/qr_ev.h"
#include "evledger/shell/ev_chain.h"

namespace kv {

class TqrEvindledning : public TqrEv {
public:
    explicit TqrEvindledning(TReportEnvironment& env);

    // The key-figure state of one period column, reset at every run of the header band.
    struct TColumn {
        std::string Start, End; // the period's dates; empty: the column has no period
        double Area = 0;        // cultivated ha
        double LivestockUnits = 0;
        double NSupplied = 0, PSupplied = 0, KSupplied = 0;
        double NRemoved = 0, PRemoved = 0, KRemoved = 0;
        double ActiveSubstancePerHa = 0;
        double TreatmentIndex = 0;
        double StableMJ = 0, FieldMJ = 0;
        double ElectricityKWh = 0;
        double FieldIrrigation = -1; // m³; -1: no value
        double StableWater = 0;      // m³
    };
    std::array<TColumn, 3> Columns;

    // The owner block.
    report::Label& qrlMedlemsnavn;
    report::Memo& qrlAdresse;
    report::Label& qrlSEnr1;
    report::Label& qrlSEnr;
    report::ReportBand& chbMiljoetilsynsmyndighed;
    report::Label& lblKommune;
    report::Label& lblAmtet;
    report::ReportBand& chbBedriftsbeskrivelse;
    report::Memo& memHovedakt;
    report::Memo& memBiakt;
    report::Label& lblArealIalt;
    report::Label& lblAntalDEIalt;
    report::ReportBand& chbMiljoegodkendelser;
    report::Memo& memMiljoegodkendelser;
    report::Memo& memDyreenheder;
    report::ReportBand& chbParametre;
    report::Memo& memResMiljo;
    report::ReportBand& chbNoegletalHeader;
    // The key-figure band of the caption's name ("chbNoegletalKvaelstofoverskud"); nullptr when none.
    report::ReportBand* KeyFigureBand(const std::string& name) const;

protected:
    void QuickRepBeforePrint(bool& printReport) override;
    // After a print and after a preview the municipality and county lists close; the base
    // report's closing step does not run for this section.
    void AfterPrint() override;

private:
    void DetailBand1BeforePrint();
    void chbMiljoetilsynsmyndighedBeforePrint(bool& printBand);
    void chbBedriftsbeskrivelseBeforePrint(bool& printBand);
    void chbMiljoegodkendelserBeforePrint(bool& printBand);
    void chbParametreBeforePrint(bool& printBand);
    void chbNoegletalHeaderBeforePrint();
    void ReadFarmGate();
    void ReadSources();
    void AddKeyFigure(const std::string& name, const std::string& caption, int decimals,
                      std::function<bool(const TColumn&, double&)> value);
    void AddCommentBand(const std::string& name, const std::string& column);
    void CloseNormLists();

    std::array<report::Label*, 6> periodLabels_{};
    std::vector<report::ReportBand*> keyFigureBands_;
    // The period totals of the active-substance area, one row per period of the job.
    TEvChain aktivstof_{"PesticiderAktivstofUdskriftIndledning"};
};

} // namespace kv
