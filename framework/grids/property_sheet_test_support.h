// For the property sheet's tests: the program's main form as far as the sheet goes. It owns the
// sheet's part of KV_PROPSHEET (1 to 4), notes every command and passes the others on to the
// sheet, as the real main form does; it is the application's main form while it lives.
#pragma once

#include <QWidget>

#include <vector>

#include "framework/controls/host_link.h"
#include "framework/controls/kv_control.h"
#include "framework/controls/kv_perform.h"
#include "framework/grids/property_sheet_dialog.h"

namespace kvtest {

class StandInMainForm : public QWidget, public kv::TKvControl {
public:
    StandInMainForm() : kv::TKvControl(this) { kv::SetApplicationMainForm(this); }
    ~StandInMainForm() override { kv::SetApplicationMainForm(nullptr); }
    StandInMainForm(const StandInMainForm&) = delete;
    StandInMainForm& operator=(const StandInMainForm&) = delete;

    kv::KvParam Perform(int msg, kv::KvParam wParam, kv::KvParam lParam) override {
        if (msg != kv::KV_PROPSHEET)
            return kv::TKvControl::Perform(msg, wParam, lParam);
        commands.push_back(static_cast<int>(wParam));
        if (wParam >= 1 && wParam <= 4)
            return 0;
        return kv::CPerform(sheet, kv::KV_PROPSHEET, wParam, lParam);
    }

    kv::TPropertySheet* sheet = nullptr;
    std::vector<int> commands;
};

} // namespace kvtest
