// Stores the utilisation requirements the nitrogen balance worked out for its periods in the
// manure-applied totals (tbl_udbr_husdyrgoedn_kons), so that the registration shows them.
#pragma once

#include <vector>

namespace kv {

class TDAODatabase;

struct TPeriodRequirements {
    int periodId = 0;
    double manure = 0;       // f_uhk_udn_krav_husdyrgdn, %
    double otherOrganic = 0; // f_uhk_udn_krav_anden_org_gdn, %
};

// One transaction (the caller's, when one is open): each period's totals row gets the two
// requirements, and a period without a row gets one; rows that hold them already are not written.
// On any failure nothing is written and the error (EDAOError) passes on. True when every row held
// these requirements already: nothing was written, the file holds what it held.
bool WriteUtilisationRequirements(TDAODatabase& db, const std::vector<TPeriodRequirements>& periods);

} // namespace kv
