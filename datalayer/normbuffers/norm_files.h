// The binary norm files: their names, and reading, writing, clearing, deleting and version-checking
// the table sets they hold.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

// The national file for L, the adviser norm set's file for V (EKvFatalErr "¤0 Kunne ikke finde
// navn til binær fil på V-niveau. Kilde: %0:s" when the set cannot be named), empty otherwise.
std::string OpenNormBinFileName(char level, const std::string& normSetName);
std::string ClosedNormBinFileName();
std::string PCPNormBinFileName();

void ReadClosedNorms();
void ClearClosedNorms();
// False with both MissingInt without the file or its structure version; NormVers is MissingInt
// when the closed-norm administration block is empty.
bool ReadClosedNormVersion(int32_t& strukVers, int32_t& normVers);

// Nothing at level E.
void WriteOpenNorms(char level, const std::string& normSetName);
// At E the own-level rows of each table are read from the database.
void ReadOpenNorms(char level, const std::string& normSetName);
// The level's open-norm set, through each table's level-L buffer.
void ClearOpenNorms(char level);
// What a first access to an open-norm buffer does at the current level: every buffer the reads
// will fill is emptied (each level's set at its own level, so the national set and the
// structure-version buffers of the levels read), then the files are read from the most general
// level down to the current one.
void LoadOpenNormChain(char level);
// Only level V: deletes the adviser-level rows of the open-norm tables from the norm database.
void DeleteNormAaben(char level);
bool ReadOpenNormVersion(char level, const std::string& normSetName, int32_t& strukVers);

void ReadPCPNorms();
void ClearPCPNorms();

} // namespace kv
