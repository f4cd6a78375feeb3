// Evledger's demo norm database: an empty Ev_NORM.MDB of the current structure filled with the
// demo norm set of our own (tools/demodata/evledger/ev_norm.demo).
#pragma once

#include <filesystem>
#include <string>

namespace kv {

// Creates file (which must not exist) from the norm database's schema and the rows of
// demoFile, written in the schema files' row format. False with the reason in error; nothing
// is left behind then.
bool WriteEvNormDemo(const std::filesystem::path& file, const std::filesystem::path& demoFile,
                     std::string& error);

} // namespace kv
