// The conversion's source and code tables that the field registry holds.
#pragma once

#include <string>

#include "datalayer/normbuffers/dbb_aaben_norm.h"
#include "datalayer/normbuffers/dbb_gen_tables.h"
#include "datalayer/normbuffers/table_class.h"

namespace kv {

// The conversion's tables, read whole over their connection.
KV_TABLE_CLASS(TDBBRAVN_Opland, TDBBRAVNTables, AAD_OPLAND)
KV_TABLE_CLASS(TDBBRAVN_DelOpland, TDBBRAVNTables, AAD_DELOPLAND)
KV_TABLE_CLASS(TDBBWMT_AfloebsForhold, TDBBTextTables, KO_AFLOEBSFORHOLD)
KV_TABLE_CLASS(TDBBWMT_EnsilageType, TDBBTextTables, KO_ENSILAGETYPE)
KV_TABLE_CLASS(TDBBWMT_PLDNormAndreForfr, TDBBRAVNTables, KO_PLDNORMANDREFORFR)
KV_TABLE_CLASS(TDBBWMT_Interv, TDBBTextTables, KO_INTERV)
KV_TABLE_CLASS(TDBBWMT_Kontakt, TDBBTextTables, KO_KONTAKT)
KV_TABLE_CLASS(TDBBWMT_OpbForm, TDBBTextTables, KO_OPBFORM)
KV_TABLE_CLASS(TDBBWMT_OpbSted, TDBBTextTables, KO_OPBSTED)
KV_TABLE_CLASS(TDBBWMT_StType, TDBBTextTables, KO_STTYPE)

// Monitoring stations by DKIST_IDST.
class TDBBWMT_IDSt : public TDBBTextTables {
public:
    TDBBWMT_IDSt() : TDBBTextTables(KO_IDST) {}
    bool Find(void* rec, int32_t& index) override;
    // The station No; the previous call's record again when No is the same and nothing was
    // inserted or deleted since. EKvMissingData "¤0 TabWMT_IDST indeholder ingen nøgle med
    // værdien %0:s" when there is none.
    void GetByNo(int32_t no, void* rec);
};

// Land-use codes by DKMAN_KODE.
class TDBBWMT_MarkAnv : public TDBBTextTables {
public:
    TDBBWMT_MarkAnv() : TDBBTextTables(KO_MARKANV) {}
    bool Find(void* rec, int32_t& index) override;
};

// The link tables from open norms to RAVN codes: the norm key at the start of the record, read
// at a level with the level-and-source condition.
class TDBBLKOpenNorm : public TDBBAabenNorm {
public:
    using TDBBAabenNorm::TDBBAabenNorm;
    std::string GetWhere(char level) override;
    // The row of the 18-character norm reference valid at date; EKvMissingData "<table> har
    // ingen poster, der passer til normref '<ref>'" when none.
    void GetByNormRef(const std::string& normRef, const TDateRec& date, void* rec);
    // From now on this buffer accepts rows of inherited levels too; then GetByNormRef.
    void GetByNormRefInherited(const std::string& normRef, const TDateRec& date, void* rec);
};

KV_TABLE_CLASS(TDBBLKMaskiner, TDBBLKOpenNorm, LK_MASKINER)

} // namespace kv
