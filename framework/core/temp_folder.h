// The suite's temporary folder.
#pragma once

#include <string>

namespace kv {

// The system's temporary folder with a trailing separator ($TMPDIR, else /tmp); when neither is
// a folder, "Temp" in the configuration folder. Raises EKvFatalErr when none exists.
std::string GetTempFolder();

} // namespace kv
