// The names a shared library exports, as the dynamic linker sees them (nm -D --defined-only).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kvtest {

// Sorted; throws with nm's error output when nm cannot read the library.
std::vector<std::string> DefinedExports(const std::filesystem::path& library);

} // namespace kvtest
