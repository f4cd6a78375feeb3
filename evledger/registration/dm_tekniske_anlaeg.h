// The farm's technical installations of the period, in six kinds, each line naming norm texts.
#pragma once

#include "evledger/registration/period_lists.h"

namespace kv {

class TdmNormerAndet;

class TdmTekniskeAnlaeg : public TPeriodListArea {
public:
    TdmTekniskeAnlaeg(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerAndet& normer);

    TEvChain OpbevAnlaegHusdg{"OpbevAnlaegHusdg"};
    TEvChain Spildevandsanlaeg{"Spildevandsanlaeg"};
    TEvChain FyldeRengoeringspladser{"FyldeRengoeringspladser"};
    TEvChain Braendstoftanke{"Braendstoftanke"};
    TEvChain Vandindvindingsanlaeg{"Vandindvindingsanlaeg"};
    TEvChain Staldanlaeg{"Staldanlaeg"};

    // The kinds in the order of the page's combo box, and the dataset of kind 0 to 5 (null for
    // any other).
    static const char* const KindNames[6];
    TClientDataSet* Kind(int kind);
};

} // namespace kv
