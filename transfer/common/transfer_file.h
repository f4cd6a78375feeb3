// One table block written as an exchange file of the export libraries, replaced whole.
#pragma once

#include <string>

namespace kv {

class TRAMTable;

// Writes the table as the file's one block. A file that cannot be written (a full disk) raises
// EKvIOErr "Kan ikke skrive filen <name>: <the system's text>" and leaves the old file whole.
void SaveTransferFile(TRAMTable& table, const std::string& fileName);

} // namespace kv
