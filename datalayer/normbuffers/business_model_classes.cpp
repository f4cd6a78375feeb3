// The business-model look-ups.
#include "datalayer/normbuffers/business_model_classes.h"

#include "datalayer/buffers/notification_system.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_env.h"

namespace kv {

// Checks every record against asset, unit type and year, and brackets the deletions in one
// notification batch when a notification system is present.
void TDBBBMVaerdi::DeleteValuesFrom(int32_t aktivId, int32_t typeEnhed, int32_t fromYear) {
    TNotificationSystem* batch = NormEnv().Notifications;
    if (batch != nullptr)
        batch->BeginUpdate();
    try {
        // Counting down keeps the numbers of the records still to be checked unchanged after a
        // deletion.
        for (int32_t i = RecCount(); i >= 1; --i) {
            fr::TRec_M_BMVAERDI r;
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
