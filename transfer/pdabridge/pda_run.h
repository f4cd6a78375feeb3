// One PDAtoMark run: a member's handheld changes checked against (and later taken into) the
// member's field database, the field database saved only after an import that changed something,
// and Lnorm.xml written. Boxes and log lines go through the host's hooks (pda_hooks.h).
#pragma once

#include <cstdint>
#include <string>

#include "transfer/pdabridge/pdabridge_library.h"

namespace kv {

struct TPdaRunRequest {
    std::string User;   // UTF-8
    std::string Member; // UTF-8
    int32_t Flags = 0;
    int32_t PlanNo = 0;
    // The host registered a progress routine (never called, but required).
    bool ProgressRegistered = true;
    // How long the working copy's lock file is waited for before the save is given up.
    int LockWaitMs = 5000;
};

struct TPdaRunResult {
    int32_t Code = -1;
    std::string Msg; // UTF-8; the export cuts it to the caller's capacity
};

// Never raises: every failure is the result's code and text.
TPdaRunResult PDAtoMarkRun(TPdaBridgeLibrary& library, const TPdaRunRequest& request);

} // namespace kv
