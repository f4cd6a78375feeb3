// "Datagrundlag og regnskabspraksis": the period's texts on the data basis with the lists of the
// chosen data sources per resource and of how the stocks were determined.
#pragma once

#include "evledger/reports/qr_ev.h"

namespace kv {

class TqrEvDatagrundlagOgRegnskabspraksis : public TqrEv {
public:
    explicit TqrEvDatagrundlagOgRegnskabspraksis(TReportEnvironment& env);

    report::RichText& rtfIndledning;
    report::ReportBand& chbDatakilder;
    report::Memo& memNaeringsstoffer;
    report::Memo& memPesticider;
    report::Memo& memEnergi;
    report::Label& lblVand;
    report::Label& lblOevrige;
    report::Memo& memVand;
    report::Memo& memOevrige;
    report::ReportBand& chbBemDatakilder;
    report::RichText& rtfDatakilder;
    report::ReportBand& chbBeholdningsopgoerelse;
    report::Memo& memBeholdninger;
    report::Memo& memJordbeholdninger;
    report::ReportBand& chbBemBeholdningsopgoerelse;
    report::RichText& rtfBeholdningsopgoerelser;
    report::ReportBand& chbBemAfslutning;
    report::RichText& rtfAfslutning;

protected:
    void QuickRepBeforePrint(bool& printReport) override;
    // This section prints without the base report's closing step.
    void AfterPrint() override {}

private:
    void chbDatakilderBeforePrint(bool& printBand);
    void chbBeholdningsopgoerelseBeforePrint(bool& printBand);
};

} // namespace kv
