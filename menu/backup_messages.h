// What the menu says about an archive error: the texts of the zip and unzip error codes.
#pragma once

#include <string>

#include "menu/backup_archive.h"

namespace kv {

// The code's text before translation; empty for a code without one.
std::string ZipErrorText(TZipSide side, int code);

// The translated message for an error of the archive zipFile; "%0:s" of the code's text names
// zipFile, or the file itself for a file that could not be created. A code without a text gives
// the underlying module's message with detail; empty for the codes that say nothing (0 and
// friends).
std::string ZipErrorMessage(TZipSide side, int code, const std::string& zipFile, const std::string& detail);

} // namespace kv
