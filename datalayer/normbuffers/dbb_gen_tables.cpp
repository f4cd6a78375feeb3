// Loading on record access.
#include "datalayer/normbuffers/dbb_gen_tables.h"

namespace kv {

void* TDBBGenTables::GetRecPtr(int32_t index) {
    EnsureLoaded();
    return TDBBAll::GetRecPtr(index);
}

} // namespace kv
