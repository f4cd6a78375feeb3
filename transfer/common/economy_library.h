// The economy program's library as the export libraries bind it: from the folder of the module
// "zuvuroza" + "EXE\" + "ZUVUROZA.DLL", when it is there.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

// Binds the library when the module's folder holds it; a missing module or library leaves every
// entry unbound.
void BindEconomyLibrary();
void UnbindEconomyLibrary();
bool ZuvurozaBound();

// Forwards to the library's OX_FindProdGrene; EKvKanIkkeKaldes "Kan ikke kalde funktion
// OX_FindProdgrene i link-library ZUVUROZA.DLL" when it is not bound.
int32_t OX_FindProdgrene(int32_t memberNo, char* buffer, int32_t bufSize, int32_t& count);

// The article look-up: StartFindVareKonto(member, mode) once before a series of FindVareKontoMS
// calls and SlutFindVareKonto once after it; both do nothing when the library lacks them.
void StartFindVareKonto(const std::string& member, int32_t mode);
void SlutFindVareKonto();
// The account number and the two unit letters of an article (texts UTF-8, passed as
// Windows-1252 short texts); EKvKanIkkeKaldes "Kan ikke kalde funktion OX_FindVareKontoMS i
// link-library ZUVUROZA.DLL" when the library lacks it.
int32_t FindVareKontoMS(const std::string& member, const std::string& article, int32_t& kontoNr,
                        char& letterA, char& letterB);

} // namespace kv
