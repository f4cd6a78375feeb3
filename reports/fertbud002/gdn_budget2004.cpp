/*
 * Fills the commercial fertiliser rubrics of the budget from the stock posts and the planned
 * quantities, and decides when a livestock record counts as corrected.
 */
#include "reports/fertbud002/gdn_budget2004.h"

namespace kv::reports {

void TGdnBudget2004::CommercialFertiliser(const HandelsGdnRec& h, const NKvoteRec& kvote) {
    const double opening = AddM(h.Post1, h.Post5);
    const double stock = AddM(h.Post3, h.Post7);
    const double later = AddM(kvote.PlanHandelsGdnEfter1, kvote.PlanHandelsGdnEfter2);
    const double closing = SubM(stock, later);
    const double planned = AddM(kvote.PlanHandelsGdn1, kvote.PlanHandelsGdn2);
    Set("708", FmtReal0(opening));
    Set("705", FmtReal0(stock));
    Set("704", FmtReal0(later));
    Set("707", FmtReal0(closing));
    // With opening 1000, closing 2000 - 500 = 1500 and 10000 planned, 703 becomes 10500.
    Set("703", FmtReal0(SubM(AddM(closing, planned), opening)));
    commercialUse_ = planned;
    Set("706", FmtReal0(planned));
    // The budget plans no urea.
    for (const char* rubric : {"808", "809", "810", "811", "812", "813"})
        Set(rubric, "0");
    ureaUse_ = 0;
}

// Korrigeret2 alone is not enough: one of the two values must also differ from its standard.
bool TGdnBudget2004::Corrected(const HusrdyrholdRec& rec) const {
    return rec.Korrigeret1 ||
           (rec.Korrigeret2 && (rec.KorrVaerdi1 != rec.StdVaerdi1 || rec.KorrVaerdi2 != rec.StdVaerdi2));
}

} // namespace kv::reports
