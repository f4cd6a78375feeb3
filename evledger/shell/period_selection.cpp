// The three-period choice as SQL.
#include "evledger/shell/period_selection.h"

namespace kv {

std::string ThreeLatestPeriodsCondition(const std::string& periodTable, const std::string& endParam,
                                        const std::string& memberParam) {
    // IN keeps every period that ends on one of the three dates, so ties at the third date stay
    // without a TOP that returns ties.
    return periodTable + ".f_per_med_id = :" + memberParam + " AND " + periodTable +
           ".f_per_periode_slut IN " + ThreeLatestEnds(endParam, memberParam);
}

std::string ThreeLatestEnds(const std::string& endParam, const std::string& memberParam) {
    return "(SELECT p3.f_per_periode_slut FROM tbl_periode p3 WHERE p3.f_per_med_id = :" + memberParam +
           " AND p3.f_per_periode_slut <= :" + endParam + " ORDER BY p3.f_per_periode_slut DESC LIMIT 3)";
}

std::string ThreeLatestPeriodsOrder(const std::string& periodTable) {
    return periodTable + ".f_per_periode_slut DESC, " + periodTable + ".f_per_id DESC";
}

} // namespace kv
