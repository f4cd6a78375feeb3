// The record layouts the norm and property buffers are written against: schema generation 4, the
// last that carries every table of the registry (the plant-protection tables end with it).
#pragma once

#include "datalayer/catalogue/catalogue.h"
#include "datalayer/catalogue/table_records.h"

namespace kv {

inline constexpr TSchemaGeneration FieldGeneration = TSchemaGeneration::Gen4;
namespace fr = gen4;

} // namespace kv
