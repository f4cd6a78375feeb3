// The demo farm's environmental accounts: the property database of member 1001 with the periods
// 2003 and 2004, 2004 carrying the balances' worked example.
#pragma once

#include <filesystem>
#include <string>

namespace kv {

// Creates file (which must not exist) as the demo farm's property database, on the norm
// database normFile (the demo norm set). Each area wired here gets its lines through the area,
// which stores the period totals; the worked example's rows of the other areas are stored as they
// stand. False with the reason in error; nothing is left behind then.
bool WriteDemoProperty(const std::filesystem::path& file, const std::filesystem::path& normFile,
                       std::string& error);

} // namespace kv
