// One-byte-length strings of the plug-in libraries' C interface, converted between the suite's UTF-8
// and the interface's Windows-1252 at the edge.
#pragma once

#include "reports/framework/report_library_abi.h"

#include <string>

namespace kv::reports {

// The text of a ShortString as UTF-8; nullptr gives the empty text.
std::string FromShortString(const kv_short_string* value);
// Writes text as Windows-1252, cut to 255 characters and then to maxLen (none when maxLen <= 0).
void ToShortString(const std::string& utf8, kv_short_string* buffer, int maxLen);

} // namespace kv::reports
