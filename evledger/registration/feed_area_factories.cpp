// The feed, goods, animal, bedding and ammonia areas' factories.
#include "evledger/registration/feed_area_factories.h"

#include "evledger/norms/dm_normer_afgroeder.h"
#include "evledger/norms/dm_normer_andet.h"
#include "evledger/norms/dm_normer_husdyr.h"
#include "evledger/registration/dm_ammoniak_til_halm.h"
#include "evledger/registration/dm_foder_opfodret.h"
#include "evledger/registration/dm_grovfoder_opfodret.h"
#include "evledger/registration/dm_koeb_af_dyr.h"
#include "evledger/registration/dm_koeb_af_grovfoder.h"
#include "evledger/registration/dm_koeb_beholdning_foder_halm.h"
#include "evledger/registration/dm_salg_beholdning_afgroeder.h"
#include "evledger/registration/dm_salg_beholdning_grovfoder.h"
#include "evledger/registration/dm_salg_dyr.h"
#include "evledger/registration/dm_stroeelse.h"

namespace kv {

// Registers one factory per area slot; nothing is constructed here. When the application later
// runs a factory, it looks up the norm modules in their slots, fetches the database and the
// session, and constructs the area with them. If a needed norm module is absent the factory
// returns null, so the norm modules must be in their slots before these factories run. Two local
// helpers hold the lookup for the areas that need livestock norms, with or without the goods
// kinds; the crop sales area does its own.
void SetFeedAreaFactories(TEvApplication& app, std::function<TDAODatabase&(TEvApplication&)> propertyDb,
                          std::function<TEvSession&(TEvApplication&)> session) {
    using Made = std::unique_ptr<TEvInstance>;
    // The areas read the livestock (or crop) norms and the goods kinds from their slots.
    auto withLivestock = [propertyDb, session](auto make) {
        return [propertyDb, session, make](TEvApplication& a) -> Made {
            TdmNormerHusdyr* n = a.As<TdmNormerHusdyr>(EvSlot::dmNormerHusdyr);
            // The database and the session are asked for only when the norm module was found, so a
            // skipped area touches neither.
            return n ? make(propertyDb(a), session(a), *n) : nullptr;
        };
    };
    auto withFeed = [propertyDb, session](auto make) {
        return [propertyDb, session, make](TEvApplication& a) -> Made {
            TdmNormerHusdyr* h = a.As<TdmNormerHusdyr>(EvSlot::dmNormerHusdyr);
            TdmNormerAndet* n = a.As<TdmNormerAndet>(EvSlot::dmNormerAndet);
            // Both norm modules are needed; one alone still gives null. The area receives them by
            // reference, so they have to stay alive as long as it uses them.
            return h && n ? make(propertyDb(a), session(a), *h, *n) : nullptr;
        };
    };
    app.SetFactory(
        EvSlot::dmKoebBeholdningFoderHalm,
        withFeed([](TDAODatabase& db, TEvSession& s, TdmNormerHusdyr& h, TdmNormerAndet& n) -> Made {
            // The lambda states Made as its return type, which converts the pointer to the base
            // type that the helper's conditional expression and the factory expect.
            return std::make_unique<TdmKoebBeholdningFoderHalm>(db, s, h, n);
        }));
    app.SetFactory(EvSlot::dmKoebAfGrovfoder, withFeed([](TDAODatabase& db, TEvSession& s, TdmNormerHusdyr& h,
                                                          TdmNormerAndet& n) -> Made {
                       return std::make_unique<TdmKoebAfGrovfoder>(db, s, h, n);
                   }));
    app.SetFactory(EvSlot::dmFoderOpfodret, withFeed([](TDAODatabase& db, TEvSession& s, TdmNormerHusdyr& h,
                                                        TdmNormerAndet& n) -> Made {
                       return std::make_unique<TdmFoderOpfodret>(db, s, h, n);
                   }));
    app.SetFactory(EvSlot::dmGrovfoderOpfodret, withFeed([](TDAODatabase& db, TEvSession& s,
                                                            TdmNormerHusdyr& h, TdmNormerAndet& n) -> Made {
                       return std::make_unique<TdmGrovfoderOpfodret>(db, s, h, n);
                   }));
    app.SetFactory(
        EvSlot::dmSalgBeholdningGrovfoder,
        withFeed([](TDAODatabase& db, TEvSession& s, TdmNormerHusdyr& h, TdmNormerAndet& n) -> Made {
            return std::make_unique<TdmSalgBeholdningGrovfoder>(db, s, h, n);
        }));
    // Written out because it pairs the crop norms with the goods kinds, a combination neither
    // helper looks up. The null check follows the same rule as in the helpers.
    app.SetFactory(EvSlot::dmSalgBeholdningAfgroeder, [propertyDb, session](TEvApplication& a) -> Made {
        TdmNormerAfgroeder* c = a.As<TdmNormerAfgroeder>(EvSlot::dmNormerAfgroeder);
        TdmNormerAndet* n = a.As<TdmNormerAndet>(EvSlot::dmNormerAndet);
        return c && n ? std::make_unique<TdmSalgBeholdningAfgroeder>(propertyDb(a), session(a), *c, *n)
                      : nullptr;
    });
    // From here on the areas take only the livestock norms, so a missing goods kinds module does
    // not keep them from being made.
    app.SetFactory(EvSlot::dmKoebAfDyr,
                   withLivestock([](TDAODatabase& db, TEvSession& s, TdmNormerHusdyr& n) -> Made {
                       return std::make_unique<TdmKoebAfDyr>(db, s, n);
                   }));
    app.SetFactory(EvSlot::dmSalgDyr,
                   withLivestock([](TDAODatabase& db, TEvSession& s, TdmNormerHusdyr& n) -> Made {
                       return std::make_unique<TdmSalgDyr>(db, s, n);
                   }));
    app.SetFactory(EvSlot::dmStroeelse,
                   withLivestock([](TDAODatabase& db, TEvSession& s, TdmNormerHusdyr& n) -> Made {
                       return std::make_unique<TdmStroeelse>(db, s, n);
                   }));
    app.SetFactory(EvSlot::dmAmmoniakTilHalm,
                   withLivestock([](TDAODatabase& db, TEvSession& s, TdmNormerHusdyr& n) -> Made {
                       return std::make_unique<TdmAmmoniakTilHalm>(db, s, n);
                   }));
}

} // namespace kv
