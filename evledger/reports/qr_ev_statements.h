// The two statements of the printed accounts, alike in layout: the period's statement text and a
// line for the date and one for the signature below it. The text prints only when the period
// has one; the signature lines go with it.
#pragma once

#include "evledger/reports/qr_ev.h"

namespace kv {

class TqrEvStatement : public TqrEv {
public:
    TqrEvStatement(TReportEnvironment& env, const std::string& className, const std::string& title,
                   const std::string& richTextName, const std::string& column);

    report::RichText& rtfStatement;
    report::ReportBand& ChildBand1;

protected:
    // The statements print without the base report's closing step.
    void AfterPrint() override {}

private:
    bool detailPrinted_ = false;
};

// "Ekstern erklæring".
class TqrEvEksternErklaering : public TqrEvStatement {
public:
    explicit TqrEvEksternErklaering(TReportEnvironment& env);
};

// "Landmandens redegørelse".
class TqrEvLandmandensRedegoerelse : public TqrEvStatement {
public:
    explicit TqrEvLandmandensRedegoerelse(TReportEnvironment& env);
};

} // namespace kv
