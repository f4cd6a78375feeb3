// The business-model buffers of the property database: at level E the current property's rows.
#pragma once

#include "datalayer/normbuffers/dbb_ejd_data.h"
#include "datalayer/normbuffers/table_class.h"

namespace kv {

KV_TABLE_CLASS(TDBBBMKunde, TDBBEjdDataTable, M_BMKUNDER)
KV_TABLE_CLASS(TDBBBMAktiv, TDBBEjdDataTable, M_BMAKTIV, {"AKT_ID"})
KV_TABLE_CLASS(TDBBKontinuitet, TDBBEjdDataTable, M_KONTINUITET)
KV_TABLE_CLASS(TDBBBMProdSaet, TDBBEjdDataTable, M_BMPRODSAET)
KV_TABLE_CLASS(TDBBBMProdSaetAktiv, TDBBEjdDataTable, M_BMPRODSAETAKTIV)

class TDBBBMVaerdi : public TDBBEjdDataTable {
public:
    TDBBBMVaerdi() : TDBBEjdDataTable(M_BMVAERDI) {}
    // Deletes, from the last record back, the asset's values of the unit type from fromYear on,
    // inside one batch of the notification system (ended also when a deletion fails).
    virtual void DeleteValuesFrom(int32_t aktivId, int32_t typeEnhed, int32_t fromYear);
};

} // namespace kv
