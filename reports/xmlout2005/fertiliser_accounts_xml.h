// The holding's fertiliser accounts of harvest year 2004 as the authority's submission file
// (document type GR2004v1).
#pragma once

#include "reports/framework/data_set_list.h"

#include <string>

namespace kv::reports {

constexpr int32_t XmlPlanaar = 2004;

// The data sets the file reads, looked up once by SetData.
struct FertiliserDataSets {
    DataSetList host;
    kv_list* AddresseInfo = nullptr;
    kv_list* Periode = nullptr;
    kv_list* Arealsum = nullptr;
    kv_list* Plantedaekke = nullptr;
    kv_list* HektarStotte = nullptr;
    kv_list* DelMarkListe = nullptr;
    kv_list* NKvote = nullptr;
    kv_list* OverdragetForbrug = nullptr;
    kv_list* Harmoni = nullptr;
    kv_list* HusrdyrGdn = nullptr;
    kv_list* ForarbejdetHusdyrGdn = nullptr;
    kv_list* OrgGdnType = nullptr;
    kv_list* HandelsGdn = nullptr;
    kv_list* AfsatGdn = nullptr;
    kv_list* OrgGdnLagre = nullptr;
    kv_list* Pesticider = nullptr;
    kv_list* Okologi = nullptr;
    kv_list* EjendomInfo = nullptr;

    // Looks every one up in the host's list; raises the list's index error for an absent one.
    static FertiliserDataSets LookUp(kv_strings* host);
};

// The whole file as bytes; raises Exception (with the list's index error text for a missing
// record, or the year's text when the period is not 2004/2004).
std::string FertiliserAccountsXml(const FertiliserDataSets& data, const std::string& contactText);

} // namespace kv::reports
