// The parts of Evledger that have come so far. A new area or page adds its registration here.
#include "evledger/shell/main/evledger_parts.h"

#include "evledger/registration/area_factories.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/ev_instances.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "evledger/shell/forms/ev_registries.h"
#include "platform/platform_errors.h"

namespace kv {

void RegisterEvLedgerParts(TEvRegistries& registries, TEvApplication& app) {
    (void)registries;
    // The registration areas work on the property database and the main form's session.
    SetAreaFactories(
        app,
        [](TEvApplication& a) -> TDAODatabase& {
            auto* dm = a.As<TdmEvMain>(EvSlot::dmEvMain);
            if (!dm) {
                throw Exception("dmEvMain mangler");
            }
            return dm->dbEvEjendom;
        },
        [](TEvApplication& a) -> TEvSession& {
            auto* main = a.As<TfrmEvMain>(EvSlot::frmEvMain);
            if (!main) {
                throw Exception("frmEvMain mangler");
            }
            return main->Session;
        });
}

} // namespace kv
