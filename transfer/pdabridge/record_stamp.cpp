// The record stamp of the handheld import.
#include "transfer/pdabridge/record_stamp.h"

#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_ref.h"

namespace kv {

void StampRecord(TRecordStamp& stamp) {
    stamp.OPTID = GetNowTimestamp();
    stamp.OPTID.fraction = 0;
    PutFieldText(stamp.REDIGERETAF, NormEnv().UserInitials);
    PutFieldText(stamp.EJENDOM_ID, NormEnv().MemberNo);
}

} // namespace kv
