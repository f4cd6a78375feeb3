// The parts of Evledger that have come so far. A new area or page adds its registration here.
#include "evledger/shell/main/evledger_parts.h"

#include <memory>

#include "evledger/import/xferev_library.h"
#include "evledger/import/xferev_raadata.h"
#include "evledger/import/xferev_transfer.h"
#include "evledger/norms/dm_oversaettelse.h"
#include "evledger/norms/ev_norm_modules.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/ev_instances.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "evledger/shell/forms/ev_registries.h"
#include "evledger/shell/forms/frm_konverterings_status.h"
#include "framework/core/suite_config.h"
#include "platform/platform_errors.h"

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
