// Reading a monitored norm's reference.
#include "datalayer/normbuffers/dbb_mon_norm.h"

#include "datalayer/normbuffers/norm_levels.h"

namespace kv {

void TDBBMonNorm::ReadNormRef(TNormRef& ref, const void* recPtr) {
    // The offsets below count from KeyOffset, so a layout that places the reference elsewhere in
    // its record only has to set that one field.
    const auto* p = static_cast<const uint8_t*>(recPtr) + KeyOffset;
    ref.NormNr = GetIntFelt(p, 0);
    ref.PartNr = GetIntFelt(p, 4);
    ref.Niveau = static_cast<char>(p[8]);
    ref.Kilde = FieldText(reinterpret_cast<const char*>(p + 10), 8);
}

bool TDBBMonNorm::IncludeInList(const void*) {
    return true;
}

} // namespace kv
