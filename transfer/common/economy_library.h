// The economy program's library as the handheld library binds it: from the folder of the module
// "zuvuroza" + "EXE\" + "ZUVUROZA.DLL", when it is there.
#pragma once

#include <cstdint>

namespace kv {

// Binds the library when the module's folder holds it; a missing module or library leaves every
// entry unbound.
void BindEconomyLibrary();
void UnbindEconomyLibrary();
bool ZuvurozaBound();

// Forwards to the library's OX_FindProdGrene; EKvKanIkkeKaldes "Kan ikke kalde funktion
// OX_FindProdgrene i link-library ZUVUROZA.DLL" when it is not bound.
int32_t OX_FindProdgrene(int32_t memberNo, char* buffer, int32_t bufSize, int32_t& count);

} // namespace kv
