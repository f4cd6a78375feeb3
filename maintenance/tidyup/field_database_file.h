// Whether a member's file is a field database at all, asked before anything is copied: a file of
// another kind, empty, cut short or of another program, gets its reason instead.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kv {

// Nothing for a SQLite database that holds the administration table M_ADMEJDDATA; otherwise why
// not (translated, naming the file). Only reads the file.
std::optional<std::string> FieldDatabaseFault(const std::filesystem::path& file);

} // namespace kv
