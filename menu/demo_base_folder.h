// The demo base folder that `make run` starts the menu on: a sealed CONFIG.INI naming the SQLite
// files, the empty databases with a demo member and a demo user, Evledger's norm database and
// property template, a module program registered as "evledger" (EvLedger, or the demonstration
// module in the menu's tests), and our own farm picture.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace kv {

inline constexpr const char* DemoMemberNumber = "1001";
inline constexpr const char* DemoUserInitials = "DEM";

// What Evledger adds to the installation in its work folder (the demo norm set and the demo
// farm's accounts); false with the reason in error.
using TDemoEvledgerData = std::function<bool(const std::filesystem::path& work, std::string& error)>;

// Creates base (which must not exist: an existing folder is never touched) with the demo
// installation; module is the program registered as "evledger", linked as evledger's exe/<its name>.
// Everything is built in a temporary folder beside base and renamed, so a failure leaves
// nothing. False with the reason in error.
bool CreateDemoBaseFolder(const std::filesystem::path& base, const std::filesystem::path& module, std::string& error,
                          const TDemoEvledgerData& evledgerData = {});

} // namespace kv
