// Deleting and updating rows for the tidy-up, all or nothing.
#include "maintenance/tidyup/orphan_rows.h"

#include "datalayer/general/kv_exceptions.h"
#include "framework/core/translate.h"
#include "platform/delphi_format.h"

namespace kv {

void DeleteTidyRow(TDBBuffer& buffer, int32_t index) {
    if (!buffer.SQLDelete(index))
        throw EKvFatalErr(Format(Translate("¤0 Kunne ikke slette en række i %0:s"), {buffer.GetTableName()}));
}

void UpdateTidyRow(TDBBuffer& buffer, const void* rec, int32_t index) {
    if (!buffer.SQLUpdate(rec, index))
        throw EKvFatalErr(Format(Translate("¤0 Kunne ikke rette en række i %0:s"), {buffer.GetTableName()}));
}

} // namespace kv
