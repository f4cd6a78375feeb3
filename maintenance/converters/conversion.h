// One converter step's work on one database: its statements, column changes and version stamp,
// each raising on failure, so that the step's transaction rolls everything back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datalayer/general/date_records.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/odbc/odbc_statement.h"

namespace kv::upg {

// Counts the statements a step sends. With KORVANE_UPG_KILL_AFTER=N set, the process kills
// itself (SIGKILL) right after the Nth: the tests' stand-in for a power cut mid-step.
class TStatementCounter {
public:
    TStatementCounter();
    void Count();

private:
    int64_t sent_ = 0;
    int64_t killAfter_ = 0;
};

class TConversion {
public:
    // dsn names the database in messages.
    TConversion(ODBCdbCl& db, std::string dsn, TStatementCounter& counter);
    ~TConversion();
    TConversion(const TConversion&) = delete;
    TConversion& operator=(const TConversion&) = delete;

    ODBCdbCl& Db() const { return db_; }
    const std::string& Dsn() const { return dsn_; }
    bool IsAccess() const;

    // Runs sql; a failure raises EKvFatalErr with the driver's diagnostics and the statement.
    void Exec(const std::string& sql);
    // ALTER TABLE … ADD COLUMN in the catalogue's words for the type ("LONG", "DOUBLE",
    // "CHAR(n)", "DATE"), then every row set to defaultValue (an SQL literal).
    void AddColumn(const std::string& table, const std::string& column, const std::string& accessType,
                   const std::string& defaultValue);
    void DropColumn(const std::string& table, const std::string& column);
    // A table left by an earlier run; no error when there is none.
    void DropTableIfExists(const std::string& table);
    // The comment widening: the column keeps its name and contents, becomes char(254) and the
    // table's last column.
    void WidenToChar254(const std::string& table, const std::string& column);

    // Literals in the connection's dialect, with four-digit years.
    std::string DateLiteral(TDateRec d) const;
    std::string TimestampLiteral(const TTimeStampRec& t) const;

    // The structure versions; -1 when the database holds none.
    int32_t PropertyVersion();
    int32_t NormVersion();
    void StampPropertyVersion(int32_t version, const std::string& initialsUtf8);
    void StampNormVersion(int32_t version);

    // Counted like Exec's statements, for a step's own queries.
    void CountStatement() { counter_.Count(); }

    // Writes rec over the one row its key names (the layer's generation); anything but one row
    // changed raises.
    template <class Rec> void UpdateRow(ODBCTableNo table, Rec& rec) {
        ODBCSTMT update(db_);
        update.SQLUpdate(table, &rec);
        if (!update.Succeeded() || update.RowsChanged() != 1)
            throw EKvFatalErr("Rækken i " + std::string(ODBCTableNames[table]) + " kunne ikke opdateres" +
                              update.WhereText());
        counter_.Count();
    }

    // Every row of the table (in the records of the layer's generation) that where selects.
    template <class Rec> std::vector<Rec> ReadRows(ODBCTableNo table, const std::string& where = "") {
        std::vector<Rec> rows;
        Rec rec{};
        ODBCSTMT select(db_);
        const RETCODE rc = select.SQLSelectEach(table, &rec, where, [&] {
            rows.push_back(rec);
            return true;
        });
        if (rc != ODBCNoDataFound)
            throw EKvFatalErr("SQL-stmt: 'select * from " + std::string(ODBCTableNames[table]) + " " + where +
                              "'");
        return rows;
    }

private:
    std::string ColumnType(const std::string& accessType) const;

    ODBCdbCl& db_;
    std::string dsn_;
    TStatementCounter& counter_;
    std::unique_ptr<ODBCSTMT> stmt_;
};

// 1 August of year - 1: the first day of harvest year year.
TDateRec HarvestYearStart(int32_t year);

} // namespace kv::upg
