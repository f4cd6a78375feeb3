// Whether another program holds the working copy of a field database, which a copy would pull
// away from under it.
#pragma once

#include <filesystem>

namespace kv {

// True when the file is a database that another connection holds locked. A missing file, and a
// file that is no database, are in no one's use.
bool WorkingCopyInUse(const std::filesystem::path& file);

} // namespace kv
