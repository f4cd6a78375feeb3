// The parts of Evledger that have come so far. A new area or page adds its registration here.
#include "evledger/shell/main/evledger_parts.h"

#include <memory>

#include "evledger/import/xferev_library.h"
#include "evledger/import/xferev_raadata.h"
#include "evledger/import/xferev_transfer.h"
#include "evledger/norms/dm_oversaettelse.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/ev_instances.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "evledger/shell/forms/ev_registries.h"
#include "evledger/shell/forms/frm_konverterings_status.h"
#include "framework/core/suite_config.h"
#include "platform/platform_errors.h"

namespace kv {

void RegisterEvLedgerParts(TEvRegistries& registries, TEvApplication& app) {
    // The translation tables to the field program's norms.
    app.SetFactory(EvSlot::dmOversaettelse, [](TEvApplication& a) -> std::unique_ptr<TEvInstance> {
        TdmEvMain* dm = a.As<TdmEvMain>(EvSlot::dmEvMain);
        if (!dm) {
            throw Exception("Databaserne er ikke åbne");
        }
        return std::make_unique<TdmOversaettelse>(*dm);
    });
    // The structure upgrade with its status window.
    registries.StructureUpgrade = [](TfrmEvMain& main, bool norms, int from, int to) {
        TdmEvMain* dm = main.dmEvMain();
        if (!dm) {
            throw Exception("Databaserne er ikke åbne");
        }
        dm->UpgradeProgressFactory = [](const std::string& caption) {
            return std::make_unique<TfrmKonverteringsStatus>(caption);
        };
        dm->RunUpgrade(norms ? dm->dbEvNormer : dm->dbEvEjendom, from, to);
    };
    // The field program's transfer library is bound once, for the whole run.
    auto library = std::make_shared<TXferevLibrary>(GetModuleDir("mark"));
    registries.FieldImport = [library](TfrmEvMain& main, int harvestYear, const std::string& memberNumber) {
        TdmEvMain* dm = main.dmEvMain();
        if (!dm ||
            !ImportFromXferev(library.get(), dm->dbEvEjendom, harvestYear, memberNumber, GetEjendomDir())) {
            return;
        }
        const TEvUserDialogs& dialogs = main.Session.Dialogs;
        if (dialogs.ProgressStart) {
            dialogs.ProgressStart("Dataoverførsel fra mark", 15);
        }
        const bool done = TXferevTransfer(dm->dbEvEjendom, dm->dbEvNormer,
                                          {main.Session.CurrentPeriodId, main.Session.CurrentPeriodStart,
                                           main.Session.CurrentPeriodEnd})
                              .TransferToRegistration([&dialogs](const std::string&) {
                                  if (dialogs.ProgressStep) {
                                      dialogs.ProgressStep();
                                  }
                                  if (dialogs.ProcessMessages) {
                                      dialogs.ProcessMessages();
                                  }
                              });
        if (dialogs.ProgressEnd) {
            dialogs.ProgressEnd();
        }
        if (done) {
            dialogs.Inform("     Overførsel af data fra Zuzi afsluttet.");
        }
    };
}

} // namespace kv
