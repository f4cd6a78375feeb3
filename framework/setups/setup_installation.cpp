// The setup database as the module main form and the menu's dialogs reach it.
#include "framework/setups/setup_installation.h"

#include "framework/controls/framework_hooks.h"
#include "framework/grids/consequence_table.h"
#include "framework/grids/kv_custom_table_grid.h"
#include "framework/mainform/current_records.h"
#include "framework/mainform/kv_main_form.h"
#include "framework/setups/kv_setup.h"
#include "framework/setups/setup_database.h"
#include "framework/setups/work_block_setup.h"

namespace kv {

namespace {

// The start check runs on buffers and a connection of its own, gone again afterwards whatever
// the outcome: the next use opens the setup database anew.
bool CheckAtStart(TKvMainForm& form) {
    TSetupDatabase& database = SetupDatabase();
    struct TRelease {
        TSetupDatabase& database;
        ~TRelease() {
            database.FreeSetupBuffers();
            database.Disconnect();
        }
    } release{database};
    database.CreateSetupBuffers(form.ModuleNumber(), CurrentUserInitials());
    return database.CheckSetupDatabase(form.ModuleNumber(), form.SetupVersion(),
                                       [&form](int version) { return form.AcceptSetupVersion(version); });
}

} // namespace

void InstallSetups() {
    TKvMainForm::SetSetupDatabaseCheck(CheckAtStart);
    SetFormSetupFactory([](TKvBasisForm& form) -> std::unique_ptr<TKvFormSetup> {
        return std::make_unique<TKvSetup>(form.ModuleNumber(), form.SetupId(), &form);
    });
    SetWorkBlockSetupProc([](QWidget* grid, QWidget* keyTable) {
        ShowWorkBlockSetup(dynamic_cast<TKvCustomTableGrid*>(grid),
                           dynamic_cast<TKvConsequenceTable*>(keyTable));
    });
    FrameworkHooks().closeSetupDatabase = [] { CloseSetupDatabase(); };
    // The host's side of a hosted library module's requests.
    FrameworkHooks().hostSetupDatabase = [](KvParam wParam) -> KvParam {
        switch (wParam) {
        case 0:
            OpenSetupDatabase();
            return 0;
        case 1:
            CloseSetupDatabase();
            return 0;
        case 2:
            return reinterpret_cast<KvParam>(&SetupSysOps());
        default:
            return 0;
        }
    };
}

} // namespace kv
