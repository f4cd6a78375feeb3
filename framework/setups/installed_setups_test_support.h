// For tests of a program's forms: the program's setups installed as its main does, for the
// length of the object, and the setup database closed without a copy back when it goes.
#pragma once

#include "framework/controls/framework_hooks.h"
#include "framework/forms/form_setup.h"
#include "framework/mainform/kv_main_form.h"
#include "framework/setups/setup_database.h"
#include "framework/setups/setup_installation.h"

namespace kvtest {

class InstalledSetups {
public:
    InstalledSetups() { kv::InstallSetups(); }
    ~InstalledSetups() {
        kv::SetupDatabase().FreeSetupBuffers();
        kv::SetupDatabase().Disconnect();
        kv::FrameworkHooks().closeSetupDatabase = nullptr;
        kv::FrameworkHooks().hostSetupDatabase = nullptr;
        kv::TKvMainForm::SetSetupDatabaseCheck(nullptr);
        kv::SetFormSetupFactory(nullptr);
        kv::SetWorkBlockSetupProc(nullptr);
    }
    InstalledSetups(const InstalledSetups&) = delete;
    InstalledSetups& operator=(const InstalledSetups&) = delete;
};

} // namespace kvtest
