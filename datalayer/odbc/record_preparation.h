// The text columns of a record made clean after a fetch and ready before a write, by the
// catalogue's trim kinds.
//
// A trimmed column (TTrimKind::Trimmed) loses its trailing blanks after every fetch and before
// every write; before a write the bytes behind its terminator become blanks up to a last zero
// byte, so that its bytes depend on its text alone. A single-character column (Kept) and the
// other columns are never touched. Every function stays inside the field it is given: a field
// without a terminator is never read past its end.
#pragma once

#include <cstdint>

#include "datalayer/catalogue/catalogue.h"

namespace kv {

// Cuts the text's trailing blanks by moving its terminator; leading blanks, tabs and the bytes
// behind the new terminator stay.
void TrimCharField(char* buf, int32_t size);
// Blanks from the byte after the terminator to the last byte but one, and zero in the last one.
void PadCharField(char* buf, int32_t size);

void TrimRecord(const TTableLayout& layout, void* rec);
void PadRecord(const TTableLayout& layout, void* rec);
// The write preparation: TrimRecord, then PadRecord.
void BeforeWrite(const TTableLayout& layout, void* rec);

// The forms by table number: a number the generation does not carry leaves the record alone.
void TrimRecord(const TCatalogueGeneration& catalogue, ODBCTableNo table, void* rec);
void BeforeWrite(const TCatalogueGeneration& catalogue, ODBCTableNo table, void* rec);

} // namespace kv
