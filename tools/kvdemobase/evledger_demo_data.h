// Evledger's part of the demo installation: the demo norm set as its norm database and the demo
// farm's accounts as member 1001's property database.
#pragma once

#include <filesystem>
#include <string>

namespace kv {

// In the installation's work folder: normer/EvLedger/Ev_NORM.MDB replaced by the norm set of
// demoNorms (ev_norm.demo), and ejendom/1001/EvLedger/Ev.MDB written on it. False with the
// reason in error.
bool WriteEvledgerDemoData(const std::filesystem::path& work, const std::filesystem::path& demoNorms,
                           std::string& error);

} // namespace kv
