// The interface object of a module's main form: the start and stop files together with the
// menu's services and the module menu built from the start file.
#pragma once

#include <memory>

#include "framework/mainform/basis.h"
#include "framework/mainform/hubcall.h"

namespace kv {

class TMenuBuilder;

// A module that may start without the menu's "/menu" says so before its start check runs
// (process-wide); it still reads the start file the menu last wrote, with its seal checked.
void SetMayStartWithoutMenu(bool may);
bool MayStartWithoutMenu();

class TAHubcallImp : public THubcallImp {
public:
    using THubcallImp::THubcallImp;

    void ReadExtra(TIniFile& ini) override;

    // Keeps basis (owned) and builder (not owned); builds the module menu from the start file;
    // with a main form gives basis the menu window and the own window.
    void Connect(std::unique_ptr<TBasis> basis, TMenuBuilder* builder, QWidget* mainForm);
    TBasis* Basis() const { return basis_.get(); }

    // Started with /menu or in batch mode: the start file's seal (batch mode checks it too, as a
    // start file decides the user's level). Neither: the fatal-exit box "Fagmodulet %0:s SKAL
    // startes fra menuprogrammet".
    bool CheckStartFile();
    // CheckStartFile, then ReadStartFile; a wrong seal: "Checksums fejl på startfilen", false.
    bool ReadCheckedStartFile();

    bool CallBasisPopUp(int32_t value, const std::string& fileName);
    bool CallOkTilStart(int32_t value);

private:
    std::unique_ptr<TBasis> basis_;
    TMenuBuilder* builder_ = nullptr;
};

} // namespace kv
