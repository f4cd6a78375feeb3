// The handheld's transfer database as an import run reads it, and the checks that decide whether
// its data may be imported and whether the handheld's norms are out of date.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_statement.h"

namespace kv {

// One M_SYNC row: the kind ("BHD", "MFP" or "MFB"), the record's id and its status; the import
// negates the status in memory of a row it ignores.
using TSyncRow = fr::TRec_M_SYNC;

class TTransferTables {
public:
    // Reads every row of the seven tables from the transfer connection; a failing read raises
    // EKvFatalErr naming the table.
    explicit TTransferTables(ODBCdbCl& transfer);

    // The pre-import check against the field database (markdb, m_norm): -1 when the data may be
    // imported, else its code after an information box.
    int32_t CheckBeforeImport(ODBCdbCl& markdb) const;
    // The export question ("Ja"/"Nej"; "Nej" gives 850300), then the locked harvest year and the
    // last-synchronisation time of planNo, read from the field database; -1 to go on.
    int32_t CheckExportedProperty(ODBCdbCl& markdb, int32_t planNo);
    // Whether the handheld's norms are current: -1, or the code of what differs. No boxes.
    int32_t CheckNormsForExport(ODBCdbCl& markdb, ODBCdbCl& mnorm) const;

    // Negates the status of the first row of kind (either case) and id; nothing when none.
    void NegateSyncStatus(const std::string& kind, int32_t id);

    // MissingInt when the field database has no locked year.
    int32_t LockedYear() const { return lockedYear_; }
    // All zero when the property has no last-synchronisation row.
    const TTimeStampRec& LastSyncTime() const { return lastSync_; }

    std::vector<fr::TRec_M_ADMEJDDATA> AdmEjd;
    std::vector<fr::TRec_M_ADMEJDDATA2> AdmEjd2;
    std::vector<fr::TRec_M_NORMSAET> NormSaet;
    std::vector<TSyncRow> Sync;
    std::vector<fr::TRec_M_BEHANDLING> Behandling;
    std::vector<fr::TRec_M_MARKFORBRUGSPAKKE> Pakker;
    std::vector<fr::TRec_M_MARKFORBRUG> Forbrug;

private:
    int32_t lockedYear_;
    TTimeStampRec lastSync_{};
};

// Every row of table on db in table order; raises EKvFatalErr naming the table when the read fails.
template <class Rec>
std::vector<Rec> ReadAllRows(ODBCdbCl& db, ODBCTableNo table, const std::string& where = {}) {
    std::vector<Rec> rows;
    Rec rec{};
    ODBCSTMT stmt(db);
    const RETCODE rc = stmt.SQLSelectEach(table, &rec, where, [&] {
        rows.push_back(rec);
        return true;
    });
    if (rc != ODBCNoDataFound)
        throw EKvFatalErr(std::string("Kan ikke læse ") + ODBCTableNames[table]);
    return rows;
}

} // namespace kv
