// The mark of a save whose tidy-up has still to run: M_DIVERSEPARAMETRE group 11, number 5, plan 0,
// beside the handheld-import marker of number 2.
#include "transfer/pdabridge/tidy_up_pending.h"

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/normbuffers/opt_id_stamp.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_statement.h"
#include "transfer/pdabridge/transfer_tables.h"

namespace kv {

namespace {

// Keeps a one-row flag in M_DIVERSEPARAMETRE. The lookup and the delete share this where clause,
// while the insert sets the same three key values field by field, so both places must change
// together. Setting and asking use the caller's open connection; clearing opens the property's
// database file itself.
const char* const PendingRow = "where DVP_PARAMETERGRUPPE = 11 and DVP_PARAMETERNR = 5 and DVP_PLANNR = 0";

} // namespace

bool TidyUpPending(ODBCdbCl& markdb) {
    return !ReadAllRows<fr::TRec_M_DIVERSEPARAMETRE>(markdb, M_DIVERSEPARAMETRE, PendingRow).empty();
}

void MarkTidyUpPending(ODBCdbCl& markdb, const std::string& member) {
    // An existing mark ends the call without a write, so repeated saves don't pile up rows.
    if (TidyUpPending(markdb))
        return;
    fr::TRec_M_DIVERSEPARAMETRE rec{};
    InitRecord(TCatalogueGeneration{FieldGeneration}, M_DIVERSEPARAMETRE, &rec);
    PutFieldText(rec.DVP_EJENDOM_ID, member);
    rec.DVP_PARAMETERGRUPPE = 11;
    rec.DVP_PARAMETERNR = 5;
    rec.DVP_PLANNR = 0;
    SetOptIdStamp(M_DIVERSEPARAMETRE, &rec);
    PutFieldText(rec.DVP_TEKST, "Oprydning efter Marvik");
    rec.DVP_VAERDI = 1;
    ODBCSTMT stmt(markdb);
    stmt.SQLInsert(M_DIVERSEPARAMETRE, &rec);
    if (!stmt.Succeeded())
        throw EKvFatalErr(
            "Kunne ikke markere at ejendomsdata skal checkes efter indlæsningen fra håndholdt PC");
}

bool ClearTidyUpPending(const std::filesystem::path& propertyDatabase, TODBCLayer& layer) {
    ODBCdbCl db(ODBCdbCl::Unconnected{}, layer);
    db.DriverConnect(SQLiteConnectString(propertyDatabase));
    // Failure here is an answer, not an exception as in MarkTidyUpPending: the mark simply stays.
    if (!db.Succeeded())
        return false;
    ODBCSTMT stmt(db);
    // The clause doesn't name the member, so the mark goes whichever DVP_EJENDOM_ID it was written
    // with.
    stmt.SQLExecDirect(std::string("delete from M_DIVERSEPARAMETRE ") + PendingRow);
    return stmt.Succeeded();
}

} // namespace kv
