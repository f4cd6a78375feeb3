// The record layouts the norm and property buffers are written against. The buffer libraries are
// built once per schema generation of their programs (KV_FIELD_GENERATION, set by the build):
// generation 4 for the RAVN conversion, the last that carries the plant-protection tables, and
// generation 6 for the field program and its companions.
#pragma once

#include "datalayer/catalogue/catalogue.h"
#include "datalayer/catalogue/table_records.h"

namespace kv {

#if !defined(KV_FIELD_GENERATION)
#error "KV_FIELD_GENERATION (4 or 6) must be set: link a generation's library, e.g. kv_normbuffers_g4"
#elif KV_FIELD_GENERATION == 4
inline constexpr TSchemaGeneration FieldGeneration = TSchemaGeneration::Gen4;
namespace fr = gen4;
#elif KV_FIELD_GENERATION == 6
inline constexpr TSchemaGeneration FieldGeneration = TSchemaGeneration::Gen6;
namespace fr = gen6;
#else
#error "KV_FIELD_GENERATION must be 4 or 6"
#endif

} // namespace kv
