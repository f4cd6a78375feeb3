// One table block written as an exchange file of the export libraries, replaced whole.
#pragma once

#include <string>

namespace kv {

class TRAMTable;

// Writes the table as the file's one block. A file that cannot be written (a full disk, a
// read-only file or folder) raises EKvIOErr "Kan ikke skrive filen <name>: <the system's text>"
// and leaves the old file whole.
void SaveTransferFile(TRAMTable& table, const std::string& fileName);

// Appends bytes to the file, created when missing: the run log beside the exchange files. Fails
// as SaveTransferFile does; what the file held stays.
void AppendToTransferFile(const std::string& fileName, const std::string& bytes);

// Removes the file of an empty table, if there is one. A file that cannot be removed (its folder
// read-only) raises EKvIOErr "Kan ikke slette filen <name>: <the system's text>" and stays.
void RemoveTransferFile(const std::string& fileName);

} // namespace kv
