// Member rows of the member table.
#include "menu/member_rows.h"

#include <cstring>

#include "datalayer/buffers/db_buffer.h"
#include "datalayer/catalogue/table_records.h"
#include "datalayer/general/missing_values.h"

namespace kv {

// Searches the member table's buffer by number and blanks member records, with the buffer's rows
// read directly as TMEMedlem, which is why its size must equal the table record's.
static_assert(sizeof(TMEMedlem) == sizeof(TRec_MENUDB_MEDLEM));

int32_t FindMemberRow(TDBBuffer& memberTable, const std::string& number) {
    const int32_t count = memberTable.RecCount();
    for (int32_t i = 1; i <= count; ++i) {
        const auto* row = static_cast<const TMEMedlem*>(memberTable.GetRecPtr(i));
        if (number == row->medlemnummer)
            return i;
    }
    return 0;
}

void InitEmptyMember(TMEMedlem& rec) {
    // The stamps are set aside because assigning an empty record below clears them too. The two
    // numbers then get MissingInt in place of the zero.
    const TTimeStampRec optid = rec.optid;
    char redigeretaf[sizeof rec.redigeretaf];
    char redig30[sizeof rec.redig30];
    std::memcpy(redigeretaf, rec.redigeretaf, sizeof redigeretaf);
    std::memcpy(redig30, rec.redig30, sizeof redig30);
    rec = TMEMedlem{};
    rec.postnr = MissingInt;
    rec.plan_nr = MissingInt;
    rec.optid = optid;
    std::memcpy(rec.redigeretaf, redigeretaf, sizeof redigeretaf);
    std::memcpy(rec.redig30, redig30, sizeof redig30);
}

} // namespace kv
