// The data basis and accounting practice of the period: seven lists of chosen norm texts, one
// per subject.
#pragma once

#include "evledger/registration/period_lists.h"

namespace kv {

class TdmNormerAndet;

class TdmDatagrundlagRegnskabspraksis : public TPeriodListArea {
public:
    TdmDatagrundlagRegnskabspraksis(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerAndet& normer);

    TEvChain DatagrundlagNs{"DatagrundlagNs"};
    TEvChain DatagrundlagPesticider{"DatagrundlagPesticider"};
    TEvChain DatagrundlagEnergi{"DatagrundlagEnergi"};
    TEvChain DatagrundlagVand{"DatagrundlagVand"};
    TEvChain DatakildeOevrige{"DatakildeOevrige"};
    TEvChain Beholdningsopgoerelse{"Beholdningsopgoerelse"};
    TEvChain Jordbeholdninger{"Jordbeholdninger"};
    TClientDataSet& cdsDatagrundlagNs = DatagrundlagNs.cds;
    TClientDataSet& cdsDatagrundlagPesticider = DatagrundlagPesticider.cds;
    TClientDataSet& cdsDatagrundlagEnergi = DatagrundlagEnergi.cds;
    TClientDataSet& cdsDatagrundlagVand = DatagrundlagVand.cds;
    TClientDataSet& cdsDatakildeOevrige = DatakildeOevrige.cds;
    TClientDataSet& cdsBeholdningsopgoerelse = Beholdningsopgoerelse.cds;
    TClientDataSet& cdsJordbeholdninger = Jordbeholdninger.cds;

    // The subjects in the page's order: name, list and text group.
    struct TSubject {
        const char* Name;
        TClientDataSet* List;
        int TextGroup;
    };
    std::vector<TSubject> Subjects();

private:
    TdmNormerAndet& normer_;
};

} // namespace kv
