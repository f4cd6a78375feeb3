// The waste of the period: each waste type with its storage, its disposal (both as the norms
// allow for the type) and its amount per year.
#pragma once

#include "evledger/registration/period_lists.h"

namespace kv {

class TdmNormerAndet;

class TdmAffald : public TPeriodListArea {
public:
    TdmAffald(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerAndet& normer);

    TEvChain Affald{"Affald"};
    TClientDataSet& cdsAffald = Affald.cds;

    // Before a drop-down is filled: the storage and disposal texts allowed for the current line's
    // waste type, and the units kg and l.
    void FilterChoices();
    // After it: the storage and disposal texts unfiltered again (the unit filter stays).
    void UnfilterChoices();

private:
    TdmNormerAndet& normer_;
};

} // namespace kv
