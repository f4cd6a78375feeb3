// The parts of Evledger that have come so far. A new area or page adds its registration here.
#include "evledger/shell/main/evledger_parts.h"

#include "evledger/norms/ev_norm_modules.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/ev_instances.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "evledger/shell/forms/ev_registries.h"

namespace kv {

namespace {

// The three norm modules in the first norm slot, with the copy of the main form's state they read.
struct TEvNormInstance : TEvInstance {
    explicit TEvNormInstance(TDAODatabase& db) : modules(db, context) {}
    TNormContext context;
    TEvNormModules modules;
};

TEvNormInstance* Norms(TfrmEvMain& main) {
    return main.App().As<TEvNormInstance>(EvSlot::dmNormerAndet);
}

} // namespace

void RegisterEvLedgerParts(TEvRegistries& registries, TEvApplication& app) {
    app.SetFactory(EvSlot::dmNormerAndet, [](TEvApplication& a) -> std::unique_ptr<TEvInstance> {
        TdmEvMain* dm = a.As<TdmEvMain>(EvSlot::dmEvMain);
        return dm ? std::make_unique<TEvNormInstance>(dm->dbEvNormer) : nullptr;
    });
    registries.NormTexts = [](TfrmEvMain& main) -> TClientDataSet* {
        TEvNormInstance* n = Norms(main);
        return n ? &n->modules.dmNormerAndet.cdsNormTekster : nullptr;
    };
    registries.UnitNames = [](TfrmEvMain& main) {
        std::vector<std::string> names;
        if (TEvNormInstance* n = Norms(main)) {
            try {
                n->modules.dmNormerAndet.LoadUnitNames();
            } catch (const std::exception& e) {
                main.Session.Dialogs.Fail(e.what());
            }
            names.assign(n->modules.dmNormerAndet.UnitNames.begin(),
                         n->modules.dmNormerAndet.UnitNames.end());
        }
        return names;
    };
    registries.SessionChanged = [](TfrmEvMain& main) {
        if (TEvNormInstance* n = Norms(main)) {
            n->context.CurrentPeriodStart = main.Session.CurrentPeriodStart;
            n->context.CurrentPeriodEnd = main.Session.CurrentPeriodEnd;
            n->context.TablesBannerShown = main.Session.TablesPageShown;
            n->context.UserLevel = main.Session.UserLevel.empty() ? std::string("L") : main.Session.UserLevel;
            n->context.NormAdministrator = main.Session.NormAdministrator;
        }
    };
}

} // namespace kv
