// The import's marks in group 11 of M_DIVERSEPARAMETRE.
#include "transfer/pdabridge/import_marks.h"

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_statement.h"
#include "transfer/pdabridge/diverse_parameter_row.h"
#include "transfer/pdabridge/transfer_tables.h"

namespace kv {

namespace {

// Keeps two marks as single rows of a parameter table, told apart by their number within the same
// group and plan. MarkRow selects a row and Mark builds one from the same three keys, so a mark
// that is written is found again by the later lookup. The import marker is rewritten at each
// import, while the tidy-up mark is inserted once and deleted over a connection of its own.
constexpr int32_t ImportMarkerNumber = 2;
constexpr int32_t TidyUpPendingNumber = 5;

// Starts with the keyword itself, so it can follow "delete from M_DIVERSEPARAMETRE " as well as
// serve as the filter of a read.
std::string MarkRow(int32_t number) {
    return "where DVP_PARAMETERGRUPPE = 11 and DVP_PARAMETERNR = " + std::to_string(number) +
           " and DVP_PLANNR = 0";
}

// The mark of the number, stamped now.
fr::TRec_M_DIVERSEPARAMETRE Mark(const std::string& member, int32_t number, const char* text, double value) {
    return DiverseParameterRow(member, 11, number, 0, text, value);
}

} // namespace

void WriteImportMarker(ODBCdbCl& markdb, const std::string& member) {
    if (NormEnv().UserLevel != 'E')
        return;
    // Decides between insert and update, and in an update the row as read tells which record to
    // replace.
    const auto existing =
        ReadAllRows<fr::TRec_M_DIVERSEPARAMETRE>(markdb, M_DIVERSEPARAMETRE, MarkRow(ImportMarkerNumber));
    fr::TRec_M_DIVERSEPARAMETRE rec = Mark(member, ImportMarkerNumber, "Marvik", 0);
    ODBCSTMT stmt(markdb);
    if (existing.empty())
        stmt.SQLInsert(M_DIVERSEPARAMETRE, &rec);
    else
        stmt.SQLUpdateKeyed(M_DIVERSEPARAMETRE, &rec, &existing.front());
    if (!stmt.Succeeded())
        throw EKvFatalErr("Kunne ikke skrive markeringen af indlæsningen fra håndholdt PC");
}

bool TidyUpPending(ODBCdbCl& markdb) {
    return !ReadAllRows<fr::TRec_M_DIVERSEPARAMETRE>(markdb, M_DIVERSEPARAMETRE, MarkRow(TidyUpPendingNumber))
                .empty();
}

void MarkTidyUpPending(ODBCdbCl& markdb, const std::string& member) {
    // A mark already standing is enough and keeps its old stamp; a second insert would repeat the
    // same keys.
    if (TidyUpPending(markdb))
        return;
    fr::TRec_M_DIVERSEPARAMETRE rec = Mark(member, TidyUpPendingNumber, "Oprydning efter Marvik", 1);
    ODBCSTMT stmt(markdb);
    stmt.SQLInsert(M_DIVERSEPARAMETRE, &rec);
    if (!stmt.Succeeded())
        throw EKvFatalErr(
            "Kunne ikke markere at ejendomsdata skal checkes efter indlæsningen fra håndholdt PC");
}

bool ClearTidyUpPending(const std::filesystem::path& propertyDatabase, TODBCLayer& layer) {
    ODBCdbCl db(ODBCdbCl::Unconnected{}, layer);
    db.DriverConnect(SQLiteConnectString(propertyDatabase));
    // A failed connection is answered with false, like a failed delete, where the two writing
    // functions throw.
    if (!db.Succeeded())
        return false;
    ODBCSTMT stmt(db);
    stmt.SQLExecDirect("delete from M_DIVERSEPARAMETRE " + MarkRow(TidyUpPendingNumber));
    return stmt.Succeeded();
}

} // namespace kv
