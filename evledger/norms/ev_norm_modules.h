// The three norm data modules: made in the program's order of instances (other norms, livestock,
// crops) and wired to each other, or all at once for tools and tests.
#pragma once

#include <functional>

#include "evledger/norms/dm_normer_afgroeder.h"
#include "evledger/norms/dm_normer_andet.h"
#include "evledger/norms/dm_normer_husdyr.h"

namespace kv {

// Registers the factories of the slots dmNormerAndet, dmNormerHusdyr and dmNormerAfgroeder;
// normDb and session give the norm database (dbEvNormer of the database manager) and the
// program's session when they are made.
void SetNormFactories(TEvApplication& app, std::function<TDAODatabase&(TEvApplication&)> normDb,
                      std::function<TEvSession&(TEvApplication&)> session);

// The three modules wherever they live (the program's slots, or a TEvNormModules).
struct TNormModuleSet {
    TdmNormerAndet& dmNormerAndet;
    TdmNormerHusdyr& dmNormerHusdyr;
    TdmNormerAfgroeder& dmNormerAfgroeder;
};
// The program's modules; raises Exception when one is missing.
TNormModuleSet NormModulesOf(TEvApplication& app);

struct TEvNormModules {
    TEvNormModules(TDAODatabase& dbEvNormer, TEvSession& session)
        : dmNormerAndet(dbEvNormer, session), dmNormerHusdyr(dbEvNormer, session, dmNormerAndet),
          dmNormerAfgroeder(dbEvNormer, session, dmNormerAndet) {
        dmNormerAndet.SetCropNorms(dmNormerAfgroeder);
    }
    TEvNormModules(const TEvNormModules&) = delete;
    TEvNormModules& operator=(const TEvNormModules&) = delete;

    TdmNormerAndet dmNormerAndet;
    TdmNormerHusdyr dmNormerHusdyr;
    TdmNormerAfgroeder dmNormerAfgroeder;

    TNormModuleSet Set() { return {dmNormerAndet, dmNormerHusdyr, dmNormerAfgroeder}; }
};

} // namespace kv
