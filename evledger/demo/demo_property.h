// The demo farm's environmental accounts: the property database of member 1001 with the periods
// 2003 and 2004, 2004 carrying the balances' worked example.
#pragma once

#include <filesystem>
#include <string>

namespace kv {

// Creates file (which must not exist) as the demo farm's property database, on the norm
// database normFile (the demo norm set). Every figure is a line typed into its registration area
// of the program's own instances, which store the period totals as they do for the user; 2004's
// stocks at the start are carried from 2003's end, and every page of both periods is opened once
// the lines are in, so each stored total is what opening its page stores. 2004's totals are the
// worked example's (WriteWorkedExample). False with the reason in error; nothing is left behind.
bool WriteDemoProperty(const std::filesystem::path& file, const std::filesystem::path& normFile,
                       std::string& error);

} // namespace kv
