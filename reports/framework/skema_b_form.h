// The rubrics every Skema B edition and fertiliser budget computes alike: livestock manure,
// processed livestock manure, commercial fertiliser and urea. An edition calls these and states
// only what its form changes.
#pragma once

#include "reports/framework/data_sets.h"
#include "reports/framework/rubric_form.h"
#include "reports/framework/value_helpers.h"

#include <string>

namespace kv::reports {

// A figure that is there and is 0 (a missing figure is not).
bool IsZero(double x);
// The form's cross: "Ja: X" when set, else "Ja:".
std::string YesNo(bool yes);

class TSkemaBForm : public TRubrikForm {
protected:
    // Rubrics 310, 303, 304, 305, 307, 306 and 309 of the livestock manure, and their use 308,
    // which it gives.
    double LivestockManureRubrics(const HusrdyrGdnRec& g);
    // Rubrics 172 to 180 of the processed livestock manure, and their use 181, which it gives.
    double ProcessedManureRubrics(const ForarbejdetHusdyrGdnRec& f);

    struct CommercialAndUrea {
        double commercialUse = MissingReal; // 706; missing when nothing moved (706 prints 0)
        double ureaUse = MissingReal;       // 813
    };
    // Rubrics 703 to 708 of the commercial fertiliser and 808 to 813 of the urea.
    CommercialAndUrea CommercialAndUreaRubrics(const HandelsGdnRec& h);
};

} // namespace kv::reports
