// Norms with validity periods and an integer key.
#pragma once

#include "datalayer/normbuffers/dbb_all.h"

namespace kv {

class TDBBVarNorm : public TDBBAll {
public:
    using TDBBAll::TDBBAll;

    virtual bool IncludeInList(const void* recPtr);
    // The first record in stored order whose key is Key (any key when KeyOffset < 0) and whose
    // validity contains date. True when none (index 0); found, index and LastFound.
    bool FindVar(int32_t& index, int32_t key, const TDateRec& date);

    // 0: NORMNR, OPTID, NORMTID, SLUTTID; 28: OPTID, NORMTID, SLUTTID, key; -1: no key.
    int32_t KeyOffset = 0;
};

} // namespace kv
