// The handheld's databases: a copy of the listed tables of one SQLite file into a new one.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/handheld_abi.h"

namespace kv::handheld {

// Writes target as a database holding exactly the tables of tableList ("A..B..": each name
// followed by "..", matched without regard to case) with their schema, indexes and rows from
// source. The new file is written beside target and renamed over it, so a failure leaves target
// as it was. Answers 0, E_InvalidArg for a malformed list, E_FileNotFound for a missing source or
// target folder, DB_E_NoTable for a listed table that source lacks, E_FileExists when target
// exists and overwrite is false, E_AccessDenied when target cannot be written, E_Fail for a
// source that is no database or any other failure.
device::HRESULT CopyListedTables(const std::filesystem::path& source, const std::filesystem::path& target,
                                 std::string_view tableList, bool overwrite);

} // namespace kv::handheld
