// The parts of Evledger that have come so far. A new area or page adds its registration here.
#include "evledger/shell/main/evledger_parts.h"

#include "evledger/norms/ev_norm_modules.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/ev_instances.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "evledger/shell/forms/ev_registries.h"
#include "platform/platform_errors.h"

namespace kv {

void RegisterEvLedgerParts(TEvRegistries& registries, TEvApplication& app) {
    // The norm modules read the norm database and the main form's session.
    SetNormFactories(
        app,
        [](TEvApplication& a) -> TDAODatabase& {
            TdmEvMain* dm = a.As<TdmEvMain>(EvSlot::dmEvMain);
            if (!dm) {
                throw Exception("dmEvMain mangler");
            }
            return dm->dbEvNormer;
        },
        [](TEvApplication& a) -> TEvSession& { return a.As<TfrmEvMain>(EvSlot::frmEvMain)->Session; });
    registries.NormTexts = [](TfrmEvMain& main) -> TClientDataSet* {
        TdmNormerAndet* andet = main.App().As<TdmNormerAndet>(EvSlot::dmNormerAndet);
        return andet ? &andet->cdsNormTekster : nullptr;
    };
    registries.UnitNames = [](TfrmEvMain& main) {
        std::vector<std::string> names;
        if (TdmNormerAndet* andet = main.App().As<TdmNormerAndet>(EvSlot::dmNormerAndet)) {
            try {
                andet->LoadUnitNames();
            } catch (const std::exception& e) {
                main.Session.Dialogs.Fail(e.what());
            }
            names.assign(andet->UnitNames.begin(), andet->UnitNames.end());
        }
        return names;
    };
}

} // namespace kv
