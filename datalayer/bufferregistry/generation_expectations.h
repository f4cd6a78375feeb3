// Test support: what the tests expect of this build's schema generation, one row per generation,
// so that every test runs the same cases on generation 4 and on generation 6.
#pragma once

#include <cstddef>
#include <cstdint>

#include "datalayer/catalogue/catalogue.h"
#include "datalayer/normbuffers/field_records.h"

namespace kv::test {

struct TGenerationExpectations {
    TSchemaGeneration Generation;
    TSchemaGeneration Other;   // the other generation the buffers are built for
    size_t ClosedBlocks;       // data\m_lnorm.bin
    size_t PCPBlocks;          // data\m_pcp.bin
    int32_t NilSlots;          // registry slots whose table the generation lacks
    int32_t ClosedStrukVers;   // the demo's M_STRUKVERS in m_lnorm.bin
    int32_t NormStrukVers;     // m_norm.mdb's and the open-norm files' M_STRUKVERS
    int32_t PropertyStrukVers; // markdb.mdb's AED_STRUKTUR_VERS
};

inline constexpr TGenerationExpectations GenerationRows[] = {
    {TSchemaGeneration::Gen4, TSchemaGeneration::Gen6, 45, 2, 0, 13, 8, 18},
    {TSchemaGeneration::Gen6, TSchemaGeneration::Gen4, 44, 0, 56, 14, 9, 19},
};

constexpr const TGenerationExpectations& ThisGeneration() {
    for (const TGenerationExpectations& row : GenerationRows)
        if (row.Generation == FieldGeneration)
            return row;
    return GenerationRows[0];
}
static_assert(ThisGeneration().Generation == FieldGeneration);

} // namespace kv::test
