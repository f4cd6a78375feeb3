// The animal areas' norms.
#include "evledger/registration/animal_norms.h"

#include "evledger/norms/dm_normer_husdyr.h"
#include "evledger/registration/registration_area.h"

namespace kv {

// The list is built on the first call and shared by all callers through the reference.
const std::vector<std::string>& AnimalPctFields() {
    static const std::vector<std::string> f{"f_hsd_n_pct", "f_hsd_p_pct",  "f_hsd_k_pct", "f_hsd_mg_pct",
                                            "f_hsd_s_pct", "f_hsd_cu_pct", "f_hsd_zn_pct"};
    return f;
}

TNutrientNorms AnimalNorms() {
    return TNutrientNorms("f_hsd_id", "f_hsd_niv_id", AnimalPctFields());
}

// The column stores nothing itself: the value in keyField is matched with f_hsd_id, and
// f_hsd_husdyr of that row is shown. It keeps a pointer to the dataset in normer, which must
// therefore outlive its use by lines.
TField& AddAnimalLookup(TClientDataSet& lines, TdmNormerHusdyr& normer, const std::string& name,
                        const std::string& keyField, int tag) {
    TField& f = Design(lines.AddField<TStringField>(name, 200, TFieldKind::fkLookup), "Art", 200, "", tag);
    f.LookupDataSet = &normer.NormHusdyr.cds;
    f.LookupKeyFields = "f_hsd_id";
    f.LookupResultField = "f_hsd_husdyr";
    f.KeyFields = keyField;
    return f;
}

} // namespace kv
