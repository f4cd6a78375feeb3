// The marks an import leaves in the property's field database (M_DIVERSEPARAMETRE group 11, plan
// 0): number 2, that the handheld's changes came in and when, and number 5, a save whose tidy-up
// has still to run. The import writes both into the working copy it saves, so the property's
// field database holds the second exactly when a save needed the tidy-up; it goes when the
// tidy-up has run. A docking after a kill between the save and the tidy-up finds it, and tidies.
#pragma once

#include <filesystem>
#include <string>

namespace kv {

class ODBCdbCl;
class TODBCLayer;

// Written or brought up to date, stamped, "Marvik"; only for a user of level E. Raises when it
// cannot be written.
void WriteImportMarker(ODBCdbCl& markdb, const std::string& member);

bool TidyUpPending(ODBCdbCl& markdb);
// Raises when the mark cannot be written.
void MarkTidyUpPending(ODBCdbCl& markdb, const std::string& member);
// In the property's own field database, where the tidy-up left what it corrected; false when the
// mark could not be removed (the next docking tidies once more).
bool ClearTidyUpPending(const std::filesystem::path& propertyDatabase, TODBCLayer& layer);

} // namespace kv
