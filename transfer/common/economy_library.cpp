// Binding the economy library of the handheld library.
#include "transfer/pdabridge/economy_library.h"

#include <string>

#include "datalayer/normbuffers/production_branches.h"
#include "datalayer/normbuffers/zuvuroza_loader.h"
#include "framework/core/suite_config.h"
#include "platform/win_path.h"

namespace kv {

void BindEconomyLibrary() {
    UnbindEconomyLibrary();
    const std::string moduleDir = GetModuleDir("zuvuroza");
    if (moduleDir.empty())
        return;
    // A library that is not there is no error: the economy program is optional.
    std::string error;
    LoadZuvuroza(ResolvePath(moduleDir + "EXE\\"), error);
}

void UnbindEconomyLibrary() {
    UnloadZuvuroza();
}

bool ZuvurozaBound() {
    return IsZuvurozaLoaded();
}

int32_t OX_FindProdgrene(int32_t memberNo, char* buffer, int32_t bufSize, int32_t& count) {
    return CallFindProdgrene(memberNo, buffer, bufSize, count);
}

} // namespace kv
