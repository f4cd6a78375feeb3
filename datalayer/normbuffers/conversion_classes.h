// The conversion's source and code tables that the field registry holds.
#pragma once

#include "datalayer/normbuffers/dbb_gen_tables.h"
#include "datalayer/normbuffers/table_class.h"

namespace kv {

// The conversion's tables, read whole over their connection.
KV_TABLE_CLASS(TDBBRAVN_Opland, TDBBGenTables, AAD_OPLAND)
KV_TABLE_CLASS(TDBBRAVN_DelOpland, TDBBGenTables, AAD_DELOPLAND)
KV_TABLE_CLASS(TDBBWMT_AfloebsForhold, TDBBTextTables, KO_AFLOEBSFORHOLD)
KV_TABLE_CLASS(TDBBWMT_EnsilageType, TDBBTextTables, KO_ENSILAGETYPE)
KV_TABLE_CLASS(TDBBWMT_IDSt, TDBBTextTables, KO_IDST)
KV_TABLE_CLASS(TDBBWMT_PLDNormAndreForfr, TDBBTextTables, KO_PLDNORMANDREFORFR)
KV_TABLE_CLASS(TDBBWMT_Interv, TDBBTextTables, KO_INTERV)
KV_TABLE_CLASS(TDBBWMT_Kontakt, TDBBTextTables, KO_KONTAKT)
KV_TABLE_CLASS(TDBBWMT_MarkAnv, TDBBTextTables, KO_MARKANV)
KV_TABLE_CLASS(TDBBWMT_OpbForm, TDBBTextTables, KO_OPBFORM)
KV_TABLE_CLASS(TDBBWMT_OpbSted, TDBBTextTables, KO_OPBSTED)
KV_TABLE_CLASS(TDBBWMT_StType, TDBBTextTables, KO_STTYPE)
KV_TABLE_CLASS(TDBBLKMaskiner, TDBBGenTables, LK_MASKINER)

} // namespace kv
