// The demo farm's environmental accounts: the property database of member 1001 with the periods
// 2003 and 2004, 2004 carrying the balances' worked example.
#pragma once

#include <filesystem>
#include <string>

namespace kv {

// Creates file (which must not exist) as the demo farm's property database, on the norm
// database normFile (the demo norm set). Every figure is a line typed into its registration area,
// which stores the period totals as it does for the user; 2004's totals are the worked example's
// (WriteWorkedExample). False with the reason in error; nothing is left behind then.
bool WriteDemoProperty(const std::filesystem::path& file, const std::filesystem::path& normFile,
                       std::string& error);

} // namespace kv
