// The FillList collector.
#include "datalayer/normbuffers/aaben_mon_collector.h"

#include "datalayer/normbuffers/norm_levels.h"

namespace kv {

// Collects rows without duplicate keys by searching from the first row and overwriting a hit in
// place.
TSAabenMonNorm::TSAabenMonNorm() : TKvBuffer(sizeof(TAabenMonRow), "aabenmon", 1) {}

void TSAabenMonNorm::AddOrReplace(const TAabenMonRow& row) {
    const int32_t n = RecCount();
    for (int32_t i = 1; i <= n; ++i) {
        const TAabenMonRow& r = Row(i);
        // Masking keeps the upper bytes of Niveau out of the level comparison.
        if (r.NormNr == row.NormNr && r.PartNr == row.PartNr &&
            CompareNiveau(static_cast<char>(r.Niveau & 0xFF), static_cast<char>(row.Niveau & 0xFF)) == 0) {
            PutRec(&row, i);
            return;
        }
    }
    // The first row sets up the buffer.
    if (n == 0)
        InitWithRec(&row, 100);
    else
        AddRec(&row);
}

} // namespace kv
