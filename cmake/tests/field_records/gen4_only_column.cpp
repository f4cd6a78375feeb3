// Compiled by the build's tests with each KV_FIELD_GENERATION: M_MARK's MAR_OMLAEGDATO exists in
// generation 4 only, so this compiles for 4 and fails for 6 (and without a generation at all).
#include "datalayer/normbuffers/field_records.h"

int main() {
    kv::fr::TRec_M_MARK mark{};
    return mark.MAR_OMLAEGDATO.year;
}
