// The livestock norm tables: livestock types, organic manure types and their groups, feed with
// its contents per dry matter and per product, stable systems and the manure of each livestock
// type in each, bedding, feed straw, milk, eggs and animals bought and sold.
#pragma once

#include <memory>

#include "evledger/norms/dry_matter_contents.h"
#include "evledger/norms/norm_table.h"
#include "evledger/shell/ev_instances.h"

namespace kv {

class TdmNormerAndet;

class TdmNormerHusdyr : public TEvInstance {
public:
    TdmNormerHusdyr(TDAODatabase& dbEvNormer, TEvSession& context, TdmNormerAndet& andet);

    TNormTable NormGoedningsgruppe;
    TNormTable NormHusdyrart;
    TNormTable NormOrganiskGoedning;
    TNormTable NormFodermiddel;
    TNormTable NormStaldsystem;
    TNormTable NormHusdyrartStaldsystem;
    TNormTable NormStroelse;
    TNormTable NormFoderhalm;
    TNormTable NormAeg;
    TNormTable NormMaelk;
    TNormTable NormHusdyr;
    // The stable systems allowed for each livestock type, read-only for the livestock registration.
    TNormTable NormHusdyrStaldsystemBesaetning;

    // Set by the livestock registration while it opens its lines: the stable systems then offer
    // every manure type, whatever its validity.
    bool LivestockOpening = false;

private:
    std::unique_ptr<TDryMatterContents> feedContents_;
};

} // namespace kv
