// The look-ups of the conversion's source and code tables.
#include "datalayer/normbuffers/conversion_classes.h"

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/record_field.h"
#include "datalayer/normbuffers/column_key.h"
#include "datalayer/normbuffers/norm_env.h"
#include "platform/delphi_format.h"

namespace kv {

// Looks up conversion codes and norm links by handing a one-column key or a norm reference to the
// search of the base buffers. Those searches answer true for not found, which the GetBy functions
// turn into EKvMissingData.
bool TDBBWMT_IDSt::Find(void* rec, int32_t& index) {
    return FindMatching(TColumnKey(Layout(), {"DKIST_IDST"}), rec, index);
}

void TDBBWMT_IDSt::GetByNo(int32_t no, void* rec) {
    if (no == LastKey && LastIndex > 0) {
        Get(LastIndex, rec);
        return;
    }
    // Find takes its key from the record it will fill, so the number is first written into rec.
    // When no station matches, rec keeps that number.
    WriteRecordField(static_cast<char*>(rec) + ColumnOf(Layout(), "DKIST_IDST").Offset, no);
    int32_t index = 0;
    if (Find(rec, index))
        throw EKvMissingData(Format(NormEnv().Tr("¤0 TabWMT_IDST indeholder ingen nøgle med værdien %0:s"),
                                    {std::to_string(no)}));
    // Remembered only after a successful find. Inserts and deletes set LastIndex to -1, which
    // makes the next call search again.
    LastKey = no;
    LastIndex = index;
}

bool TDBBWMT_MarkAnv::Find(void* rec, int32_t& index) {
    return FindMatching(TColumnKey(Layout(), {"DKMAN_KODE"}), rec, index);
}

std::string TDBBLKOpenNorm::GetWhere(char level) {
    return NiveauWhere(level);
}

void TDBBLKOpenNorm::GetByNormRef(const std::string& normRef, const TDateRec& date, void* rec) {
    int32_t index = 0;
    if (FindAaben(index, normRef, date))
        throw EKvMissingData(GetTableName() + " har ingen poster, der passer til normref '" + normRef + "'");
    Get(index, rec);
}

void TDBBLKOpenNorm::GetByNormRefInherited(const std::string& normRef, const TDateRec& date, void* rec) {
    // The flag is part of FindAaben's cache key, so an answer cached under the exact rule is not
    // reused here.
    AllowFallback = 1;
    GetByNormRef(normRef, date, rec);
}

} // namespace kv
