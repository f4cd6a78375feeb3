// Reading MENUDB_POSTNR and MENUDB_MEDLEM through the statement layer.
#include "framework/core/member_lookups.h"

#include <cstddef>
#include <cstring>

#include "datalayer/catalogue/table_records.h"
#include "datalayer/odbc/odbc_statement.h"
#include "datalayer/odbc/sql_literal.h"
#include "platform/code_page.h"

namespace kv {

// A member record is read straight as a row of MENUDB_MEDLEM.
static_assert(sizeof(TMEMedlem) == sizeof(TRec_MENUDB_MEDLEM));
// Equal sizes alone would not reveal fields that had changed places, so offsets near the start,
// middle and end are compared as well.
static_assert(offsetof(TMEMedlem, postnr) == offsetof(TRec_MENUDB_MEDLEM, MED_POSTNR));
static_assert(offsetof(TMEMedlem, optid) == offsetof(TRec_MENUDB_MEDLEM, MED_OPTID));
static_assert(offsetof(TMEMedlem, okon_nr) == offsetof(TRec_MENUDB_MEDLEM, MED_OKON_NR));

void TownOfPostcode(ODBCdbCl& menuDb, int32_t postNo, std::string& town) {
    town.clear();
    ODBCSTMT stmt(menuDb);
    if (!stmt.Succeeded())
        return;
    TRec_MENUDB_POSTNR rec{};
    // postNo is an integer, so its digits can enter the statement without quoting.
    stmt.SQLSelect(MENUDB_POSTNR, &rec, " WHERE PNR_POSTNR = " + std::to_string(postNo));
    if (stmt.Succeeded())
        town = Cp1252ToUtf8(rec.PNR_BY);
}

bool ReadMemberRecord(ODBCdbCl& menuDb, TMEMedlem& rec, const std::string& memberNo) {
    ODBCSTMT stmt(menuDb);
    if (!stmt.Succeeded())
        return false;
    // The row is read into a local record and copied only after success; that is what leaves rec
    // untouched on failure.
    TRec_MENUDB_MEDLEM row{};
    stmt.SQLSelect(MENUDB_MEDLEM, &row, " WHERE MED_MEDLEMNUMMER = " + SQLQuote(memberNo));
    if (!stmt.Succeeded())
        return false;
    // A plain byte copy, valid only while the layouts agree as asserted above.
    std::memcpy(static_cast<void*>(&rec), &row, sizeof row);
    return true;
}

} // namespace kv
