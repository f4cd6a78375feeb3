// The demonstration's key-figure table: the key figures of a small farm.
#pragma once

namespace kv {
class TKvConsequenceTable;
} // namespace kv

namespace kvdemo {

// Groups of key figures of a small farm with their values.
void DefineDemoKeyFigures(kv::TKvConsequenceTable& table);

} // namespace kvdemo
