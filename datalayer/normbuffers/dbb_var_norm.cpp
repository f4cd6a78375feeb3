// The variable-norm look-up.
#include "datalayer/normbuffers/dbb_var_norm.h"

#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/norm_levels.h"

namespace kv {

bool TDBBVarNorm::IncludeInList(const void*) {
    return true;
}

bool TDBBVarNorm::FindVar(int32_t& index, int32_t key, const TDateRec& date) {
    index = 0;
    // The validity columns where the layout has them, else where the two record forms put them.
    const int32_t fromOffset = Col("NORMTID") >= 0 ? Col("NORMTID") : (KeyOffset == 0 ? 20 : 16);
    const int32_t toOffset = Col("SLUTTID") >= 0 ? Col("SLUTTID") : fromOffset + 6;
    const int32_t n = RecCount();
    for (int32_t i = 1; i <= n; ++i) {
        const void* p = GetRecPtr(i);
        if (KeyOffset >= 0 && GetIntFelt(p, KeyOffset) != key)
            continue;
        if (DateInPeriod(date, GetDatoFelt(p, fromOffset), GetDatoFelt(p, toOffset))) {
            index = i;
            LastFound = i;
            return false;
        }
    }
    return true;
}

} // namespace kv
