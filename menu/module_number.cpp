// Module numbers and picture indexes of the module keys.
#include "menu/module_number.h"

#include "datalayer/general/module_keys.h"

namespace kv {

// Looks a key up by exact, case-sensitive comparison, either in the shared module table or in the
// short picture list below.
const char* const PictureModuleKeys[7] = {"kvaeg", "bygning", "mark", "zuvuroza", "svin", "evledger", "bidragsb"};

int ModuleNumberOfKey(std::string_view key) {
    int number = -2;
    // The loop has no early exit, so a later duplicate overwrites number.
    for (int n = TModuleKeys::Low; n <= TModuleKeys::High; ++n)
        if (ModuleKeys[n] == key)
            number = n;
    return number;
}

int PictureIndexOfKey(std::string_view key) {
    for (int i = 0; i < 7; ++i)
        if (key == PictureModuleKeys[i])
            return i;
    return -1;
}

} // namespace kv
