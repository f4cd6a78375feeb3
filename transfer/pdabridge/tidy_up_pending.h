// A save of the handheld's changes whose tidy-up has still to run. The import writes the mark into
// the working copy it saves, so the property's field database holds it exactly when a save needed
// the tidy-up; it goes when the tidy-up has run. A docking after a kill between the save and the
// tidy-up finds it, and tidies.
#pragma once

#include <filesystem>
#include <string>

namespace kv {

class ODBCdbCl;
class TODBCLayer;

bool TidyUpPending(ODBCdbCl& markdb);
// Raises when the mark cannot be written.
void MarkTidyUpPending(ODBCdbCl& markdb, const std::string& member);
// In the property's own field database, where the tidy-up left what it corrected; false when the
// mark could not be removed (the next docking tidies once more).
bool ClearTidyUpPending(const std::filesystem::path& propertyDatabase, TODBCLayer& layer);

} // namespace kv
