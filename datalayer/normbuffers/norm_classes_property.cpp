// The business-model look-ups.
#include "datalayer/normbuffers/norm_classes_property.h"

#include "datalayer/buffers/notification_system.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_env.h"

namespace kv {

TDBBEjdDataTable::TDBBEjdDataTable(ODBCTableNo table, std::initializer_list<const char*> findKey)
    : TDBBEjdData(table) {
    if (findKey.size() != 0)
        key_ = std::make_unique<TColumnKey>(Layout(), findKey);
}

bool TDBBEjdDataTable::Find(void* rec, int32_t& index) {
    if (key_ == nullptr)
        return TDBBEjdData::Find(rec, index);
    return FindMatching(*key_, rec, index);
}

void TDBBBMVaerdi::DeleteValuesFrom(int32_t aktivId, int32_t typeEnhed, int32_t fromYear) {
    // There may be no notification system; the deletions then run without a batch.
    TNotificationSystem* batch = NormEnv().Notifications;
    if (batch != nullptr)
        batch->BeginUpdate();
    try {
        // Going backwards keeps the indexes of the records still to be visited valid after a
        // deletion. Going forwards, the record that moves into the freed place would be skipped.
        for (int32_t i = RecCount(); i >= 1; --i) {
            fr::TRec_M_BMVAERDI r;
            // The test works on a copy, so it does not depend on the stored record's address while
            // records are being deleted.
            Get(i, &r);
            if (r.VAE_AKTIV_ID == aktivId && r.VAE_TYPEENHED == typeEnhed && r.VAE_DATO.year >= fromYear)
                Delete(i);
        }
    } catch (...) {
        if (batch != nullptr)
            batch->EndUpdate();
        throw;
    }
    if (batch != nullptr)
        batch->EndUpdate();
}

} // namespace kv
