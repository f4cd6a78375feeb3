// The bound on what an archive may unpack.
#include "platform/unpack_bound.h"

#include <algorithm>
#include <limits>

namespace kv {

bool UnpackWithinBound(uint64_t packedBytes, uint64_t unpackedBytes) {
    // Tested by division before multiplying, since an unsigned product that is too large wraps
    // round to a small number; the bound then stays at the largest number instead.
    const uint64_t byRatio = packedBytes > std::numeric_limits<uint64_t>::max() / MaxUnpackRatio
                                 ? std::numeric_limits<uint64_t>::max()
                                 : packedBytes * MaxUnpackRatio;
    // The larger bound counts: up to 104857 packed bytes the allowance of 10485760, beyond that a
    // hundred times the size.
    return unpackedBytes <= std::max(byRatio, UnpackAllowance);
}

std::string UnpackBoundText(const std::string& archiveName, uint64_t packedBytes, uint64_t unpackedBytes) {
    return "Arkivet " + archiveName + " fylder " + std::to_string(packedBytes) + " bytes, men udpakket " +
           std::to_string(unpackedBytes) + " bytes, mere end " + std::to_string(MaxUnpackRatio) +
           " gange så meget. Det er ikke indlæst, og intet er skrevet.";
}

} // namespace kv
