// The three norm data modules, made once and wired to each other: other norms first (levels,
// units, texts), then crops and livestock, which look those up.
#pragma once

#include "evledger/norms/dm_normer_afgroeder.h"
#include "evledger/norms/dm_normer_andet.h"
#include "evledger/norms/dm_normer_husdyr.h"

namespace kv {

struct TEvNormModules {
    TEvNormModules(TDAODatabase& dbEvNormer, TNormContext& context)
        : dmNormerAndet(dbEvNormer, context), dmNormerAfgroeder(dbEvNormer, context, dmNormerAndet),
          dmNormerHusdyr(dbEvNormer, context, dmNormerAndet) {
        dmNormerAndet.SetCropNorms(dmNormerAfgroeder);
    }
    TEvNormModules(const TEvNormModules&) = delete;
    TEvNormModules& operator=(const TEvNormModules&) = delete;

    TdmNormerAndet dmNormerAndet;
    TdmNormerAfgroeder dmNormerAfgroeder;
    TdmNormerHusdyr dmNormerHusdyr;
};

} // namespace kv
