// The cover of the printed accounts: the product name, the period and the member's name and
// address in the lower half of the page. The page header shows only its frame, logo and family
// name; the cover's page counts in the job but shows no number.
#pragma once

#include "evledger/reports/qr_ev.h"

namespace kv {

class TqrEvForside : public TqrEv {
public:
    explicit TqrEvForside(TReportEnvironment& env);

    report::Label& lblEvledger;
    report::Label& lblPeriode;
    report::Label& lblMedlemsnavn;
    report::Memo& qrlAdresse;
};

} // namespace kv
