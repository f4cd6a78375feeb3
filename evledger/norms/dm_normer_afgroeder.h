// The crop norm tables: crops and their target figures, crop products with their contents,
// deposition, fertiliser-norm crops and groups, mineral fertilisers, soil types, N-fixing crops
// and their constants, N surplus, pesticides, seed, irrigation water and the target figure of
// glyphosate products.
#pragma once

#include <memory>

#include "evledger/norms/dry_matter_contents.h"
#include "evledger/norms/norm_table.h"
#include "evledger/shell/ev_instances.h"

namespace kv {

class TdmNormerAndet;

class TdmNormerAfgroeder : public TEvInstance {
public:
    TdmNormerAfgroeder(TDAODatabase& dbEvNormer, TEvSession& context, TdmNormerAndet& andet);

    TNormTable NormAfgroeder;
    TNormTable NormAfgroedeprodukter;
    TNormTable NormDeposition;
    TNormTable NormGoednnormAfgroede;
    TNormTable NormHandelsgoedning;
    TNormTable NormJordtype;
    TNormTable NormKvaelstoffiksAfgrType;
    TNormTable NormKvaelstoffiksAfgr;
    TNormTable NormGoedningsnormgruppe;
    TNormTable NormKvaelstofoverskud;
    TNormTable NormSproejtemiddel;
    TNormTable NormUdsaed;
    TNormTable NormVandingsvand;
    TNormTable NormMaaltalGlyphosatmidler;

    // The target figure of row id; -1 when the table holds none; the figure under the cursor
    // when the id is not found.
    double GlyphosatMaaltal(int id);
    // Constant k (1 to 4) of the N-fixing crop group typeId; 0 when the group or the constant
    // is missing. The constants' dataset is unfiltered afterwards.
    void Beregningskonstant(int typeId, int k, Variant& value);

private:
    std::unique_ptr<TDryMatterContents> productContents_;
};

} // namespace kv
