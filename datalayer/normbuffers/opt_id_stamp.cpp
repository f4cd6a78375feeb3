// Stamping an edited record.
#include "datalayer/normbuffers/opt_id_stamp.h"

#include "datalayer/general/missing_values.h"
#include "datalayer/general/record_field.h"
#include "datalayer/normbuffers/column_key.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_ref.h"

#include <string>
#include <utility>

namespace kv {

// The columns are found by offset in the table's FieldGeneration layout, so rec must be a record
// of exactly that table and generation. A table without a layout leaves rec untouched.
void SetOptIdStamp(ODBCTableNo table, void* rec) {
    const TTableLayout* layout = FindTableLayout(FieldGeneration, table);
    if (layout == nullptr)
        return;
    char* bytes = static_cast<char*>(rec);
    const TNormEnv& env = NormEnv();
    // A negative offset means that the table has no such column.
    if (const int32_t at = ColumnOffset(*layout, "OPTID"); at >= 0) {
        TTimeStampRec now = GetNowTimestamp();
        now.fraction = 0;
        WriteRecordField(bytes + at, now);
    }
    // Both texts are cut to their column's size. The layout's prefix makes the full column name,
    // such as DVP_REDIGERETAF for the prefix DVP.
    for (const auto& [suffix, text] :
         {std::pair{"REDIGERETAF", &env.UserInitials}, std::pair{"EJENDOM_ID", &env.MemberNo}})
        if (const int32_t at = ColumnOffset(*layout, suffix); at >= 0)
            PutFieldText(bytes + at,
                         ColumnOf(*layout, (std::string(layout->Prefix) + "_" + suffix).c_str()).Size, *text);
}

void InstallOptIdStamp() {
    // The hook takes the table as a plain int, hence the cast back; the lambda captures nothing,
    // and the environment is read at each stamp.
    NormEnv().SetOptIdStamp = [](int table, void* rec) {
        SetOptIdStamp(static_cast<ODBCTableNo>(table), rec);
    };
}

} // namespace kv
