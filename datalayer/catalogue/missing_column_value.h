// A column's missing-value marker written into its field: what a fresh record and a NULL read hold.
#pragma once

#include "datalayer/catalogue/catalogue.h"

namespace kv {

// MissingInt, MissingFloat, MissingDate or MissingTimestamp by the column's type; a text or memo
// column becomes the empty text with its whole field zero. field points at the column's field.
void WriteMissingValue(void* field, const TColumnDesc& column);

} // namespace kv
