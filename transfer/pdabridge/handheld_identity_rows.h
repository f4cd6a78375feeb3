// Where a property's field database keeps what the handheld's own records became: rows of the
// handheld's link (group 14, its plan) from this number on, "<kind> <handheld id>" in DVP_TEKST
// and the field database's id in DVP_VAERDI. The row of number HandheldFileNumber names, in
// DVP_TEKST, the handheld file those ids belong to. The link's own rows are numbers 0 to 3.
#pragma once

#include <cstdint>

namespace kv {

constexpr int32_t HandheldLinkGroup = 14;
constexpr int32_t HandheldFileNumber = 99;
constexpr int32_t FirstHandheldIdentityNumber = 100;

} // namespace kv
