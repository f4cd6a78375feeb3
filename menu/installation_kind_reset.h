// Gives the process back the installation kind a test found: the menu's start on a workstation,
// like a test of the member list, sets it for the whole process.
#pragma once

#include "menu/member_selection.h"

namespace kv::menutest {

class InstallationKindReset {
public:
    InstallationKindReset() : found_(InstallationKind()) {}
    InstallationKindReset(const InstallationKindReset&) = delete;
    InstallationKindReset& operator=(const InstallationKindReset&) = delete;
    ~InstallationKindReset() { SetInstallationKind(found_); }

private:
    int found_;
};

} // namespace kv::menutest
