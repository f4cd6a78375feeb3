// The demonstration module: a module main form with the module menu, two banner pages,
// "Administration..." and the return to the menu. Its start file's [OPTIONER] option1 names one
// hand-back that it does right after its first activation: "afslut", "lukned <module key>",
// "resident" or "popup <mode>". KORVANE_KVMODUL_START_WAIT names a file its start waits for (at
// most a minute), as a module waiting for another program's files does: it says it is still
// starting, unless KORVANE_KVMODUL_START_SILENT is set, and a request to end fails the start.
#pragma once

#include <QTabWidget>

#include <memory>

#include "framework/controls/kv_main_menu.h"
#include "framework/mainform/banner_pages.h"
#include "framework/mainform/kv_main_form.h"

namespace kvmodul {

class TDemoModuleForm : public kv::TKvMainForm {
    Q_OBJECT

public:
    TDemoModuleForm();

    int ModuleNumber() override;
    bool UseSetupDatabase() override;
    int CloseMethod() override;
    bool StartModule() override;
    kv::KvParam Perform(int msg, kv::KvParam wParam, kv::KvParam lParam) override;

    QTabWidget* Pages() const { return pages_; }

private:
    void RunStartOption();

    kv::TKvMainMenu* mainMenu_;
    QTabWidget* pages_;
    std::unique_ptr<kv::TTabBannerPages> banner_;
    bool resident_ = false;
};

} // namespace kvmodul
