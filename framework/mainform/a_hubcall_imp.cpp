// The main form's interface object.
#include "framework/mainform/a_hubcall_imp.h"

#include "datalayer/general/crc32_seal.h"
#include "datalayer/general/program_switches.h"
#include "datalayer/general/user_message_hooks.h"
#include "framework/core/suite_config.h"
#include "framework/core/translate.h"
#include "framework/forms/menu_builder.h"
#include "framework/mainform/fatal_exit.h"
#include "platform/delphi_format.h"
#include "platform/ini_file.h"

namespace kv {

// Ties a module's main form to the menu program. Connect takes the service object and builds the
// module menu from the start file, and ReadCheckedStartFile reads that file only once its seal has
// been found right. CallBasisPopUp and CallOkTilStart pass questions on to the service object and
// answer false until Connect has supplied one.
void TAHubcallImp::ReadExtra(TIniFile&) {}

void TAHubcallImp::Connect(std::unique_ptr<TBasis> basis, TMenuBuilder* builder, QWidget* mainForm) {
    SetMainForm(mainForm);
    basis_ = std::move(basis);
    builder_ = builder;
    if (builder_ != nullptr) {
        builder_->Clear();
        const TIniFile startFile(StartFilePath());
        builder_->BuildFromStartFile(ModuleKey(), startFile);
    }
    if (mainForm != nullptr && basis_)
        basis_->SetWindows(MenuWindow(), OwnWindow());
}

namespace {

// The one flag behind both functions below, so a setting made anywhere holds for the whole
// process.
bool& MayStart() {
    static bool may = false;
    return may;
}

} // namespace

void SetMayStartWithoutMenu(bool may) {
    MayStart() = may;
}

bool MayStartWithoutMenu() {
    return MayStart();
}

bool TAHubcallImp::CheckStartFile() {
    // Any one of the three lets the module start, but none of them skips the seal check.
    if (StartedFromMenu() || IsBatchMode() || MayStartWithoutMenu())
        return IniSealOk(StartFilePath());
    // No return follows, so this relies on FatalExit not coming back.
    FatalExit(Format("Fagmodulet %0:s SKAL startes fra menuprogrammet", {ModuleKey()}));
}

bool TAHubcallImp::ReadCheckedStartFile() {
    if (!CheckStartFile()) {
        KvError(Translate("¤0 Checksums fejl på startfilen"));
        return false;
    }
    ReadStartFile();
    return true;
}

bool TAHubcallImp::CallBasisPopUp(int32_t value, const std::string& fileName) {
    if (!basis_)
        return false;
    // For TBasisProxy the 0 keeps the menu window given in Connect, while the own window is
    // brought up to date, since the call names it as the caller.
    basis_->SetWindows(0, OwnWindow());
    return basis_->BasisPopUp(value, fileName);
}

bool TAHubcallImp::CallOkTilStart(int32_t value) {
    if (!basis_)
        return false;
    basis_->SetWindows(0, OwnWindow());
    return basis_->OkTilStart(value);
}

} // namespace kv
