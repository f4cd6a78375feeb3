// The Setup menu's requests to the menu program.
#include "framework/controls/menu_setup.h"

#include "framework/controls/framework_hooks.h"
#include "framework/controls/framework_messages.h"
#include "framework/controls/host_link.h"
#include "framework/core/translate.h"

namespace kv {

namespace {

bool AskMenuProgram(int msg) {
    if (FrameworkHooks().closeSetupDatabase)
        FrameworkHooks().closeSetupDatabase();
    // SendMainForm answers -1 without a main form, which is no success.
    return SendMainForm(msg) > 0;
}

} // namespace

bool MenuSetupLevel() {
    return AskMenuProgram(KV_MENUSETUPLEVEL);
}

bool MenuSetupMember() {
    return AskMenuProgram(KV_MENUSETUPMEMBER);
}

bool MenuSetupUser() {
    if (FrameworkHooks().information)
        FrameworkHooks().information(
            Translate("¤0 Det er ikke tilladt at skifte bruger inde fra et fagmodul.") + "\n" +
            Translate("¤0 Benyt venligst Hovedmenu Administration"));
    return false;
}

} // namespace kv
