// Which tables each binary norm file holds, in block order, and the table sets built from them.
#pragma once

#include <span>

#include "datalayer/catalogue/catalogue.h"
#include "datalayer/catalogue/odbc_table_no.h"
#include "datalayer/normbuffers/table_set.h"

namespace kv {

// How many blocks each norm file holds in a schema generation's build. Generation 6 carries no
// M_SORTSINDEKS and no plant-protection table: its closed file lacks the one, and it writes no
// data\m_pcp.bin.
struct TNormFileBlockCounts {
    size_t National;
    size_t Adviser;
    size_t Closed;
    size_t PCP;
};
constexpr TNormFileBlockCounts NormFileBlockCounts(TSchemaGeneration gen) {
    if (gen == TSchemaGeneration::Gen6)
        return {22, 21, 44, 0};
    return {22, 21, 45, 2};
}

// This build's blocks, in file order.
std::span<const ODBCTableNo> NationalOpenNormBlocks(); // m_aanla.bin
std::span<const ODBCTableNo> AdviserOpenNormBlocks();  // m_aanNN.bin
std::span<const ODBCTableNo> ClosedNormBlocks();       // data\m_lnorm.bin
std::span<const ODBCTableNo> PCPNormBlocks();          // data\m_pcp.bin; none in generation 6

// The open-norm set of a level: the national one for L, the adviser-and-own one otherwise.
TTableSet OpenNormSet(char level);
TTableSet ClosedNormSet();
// What ClearClosedNorms empties: the closed norms without M_STRUKVERS.
TTableSet ClosedNormClearSet();
// What DeleteNormAaben deletes: the adviser set without M_STRUKVERS.
TTableSet AdviserDeleteSet();
TTableSet PCPNormSet();

// The 53 tables of a property's field database (M_AFGRREGISTRERING to M_ADMEJDDATA2).
bool IsPropertyTable(ODBCTableNo table);

} // namespace kv
