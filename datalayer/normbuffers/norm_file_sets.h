// Which tables each binary norm file holds, in block order, and the table sets built from them.
#pragma once

#include <span>

#include "datalayer/catalogue/odbc_table_no.h"
#include "datalayer/normbuffers/table_set.h"

namespace kv {

std::span<const ODBCTableNo> NationalOpenNormBlocks(); // m_aanla.bin, 22
std::span<const ODBCTableNo> AdviserOpenNormBlocks();  // m_aanNN.bin, 21
std::span<const ODBCTableNo> ClosedNormBlocks();       // data\m_lnorm.bin, 45
std::span<const ODBCTableNo> PCPNormBlocks();          // data\m_pcp.bin, 2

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
