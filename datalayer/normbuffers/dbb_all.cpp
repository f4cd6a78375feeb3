// The loading rule and record access of TDBBAll.
#include "datalayer/normbuffers/dbb_all.h"

#include <algorithm>

#include "datalayer/buffers/buffer_connections.h"
#include "datalayer/buffers/norm_table_sets.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/column_key.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_file_sets.h"
#include "datalayer/normbuffers/norm_files.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/sql_literal.h"
#include "platform/delphi_format.h"

namespace kv {

namespace {

// Gives the norm and property buffers their connection, loading rule and search state. The
// connection is picked once, at construction, from the level current then, while LoadRows asks for
// the level anew at each load and chooses the source of the rows by table group. Finds go through
// FindMatching. LastKey, LastIndex and LastFound remember earlier finds, and inserts and deletes
// reset them because record numbers may shift.
TConnVar ConnectionFor(ODBCTableNo table, TDBBAll::TConnection connection) {
    const TNormEnv& env = NormEnv();
    if (connection == TDBBAll::TConnection::None || env.Connections == nullptr)
        return nullptr;
    return env.Connections->TableToODBCNiv(table, GetNiveau());
}

TODBCLayer& LayerOf() {
    TNormEnv& env = NormEnv();
    return env.Layer != nullptr ? *env.Layer : ODBCLayer();
}

bool In(std::span<const ODBCTableNo> set, ODBCTableNo t) {
    return std::find(set.begin(), set.end(), t) != set.end();
}

} // namespace

TDBBAll::TDBBAll(ODBCTableNo table, TConnection connection)
    : TExDbBuffer(ConnectionFor(table, connection), table, ODBCTablePrefixes[table], 1, LayerOf(),
                  NormEnv().Notifications),
      LastKey(MissingInt), LastIndex(-1), LastFound(MissingInt) {}

int32_t TDBBAll::Col(const char* suffix) const {
    return ColumnOffset(Layout(), suffix);
}

void* TDBBAll::RecPtr(int32_t n) {
    // Numbers of zero or less are refused before RecCount is asked.
    if (n <= 0 || n > RecCount())
        throw EKvMissingData(
            Format(NormEnv().Tr("¤0 %0:s har ingen post med nummer %1:d"), {GetTableName(), n}));
    return GetRecPtr(n);
}

std::string TDBBAll::NiveauWhere(char level) const {
    const std::string a = Layout().Prefix;
    return "WHERE " + a + "_NIVEAU = " + SQLQuote(std::string(1, level)) + " AND " + a +
           "_KILDE = " + SQLQuote(GetKilde(level));
}

std::string TDBBAll::NormRefWhere(const std::string& field, char level) const {
    const std::string s = GetKilde(level);
    // Each of the nine underscores matches one character, so the level must stand tenth. Level V
    // with source 1234 gives '_________V1234' and a second pattern with 1234 padded to 8; a source
    // of 8 characters needs only the first.
    const std::string any = "_________" + std::string(1, level);
    std::string where = "WHERE " + field + " LIKE " + SQLQuote(any + s);
    if (s.size() < 8)
        where += " OR " + field + " LIKE " + SQLQuote(any + PadKilde(s));
    return where;
}

void TDBBAll::Load() {
    try {
        LoadRows();
    } catch (...) {
        // A load that failed is not a loaded empty table: the next use tries (and reports) again.
        Clear();
        throw;
    }
}

void TDBBAll::LoadRows() {
    TExDbBuffer::Load();
    const ODBCTableNo t = GetTableNo();
    const char level = GetNiveau();
    const bool knownLevel = level == 'E' || level == 'V' || level == 'L';
    // This test must come first: without a known level, a norm table is read whole by SQL, even if
    // it also belongs to one of the sets below.
    if (IsNormDatabaseTable(t) && !knownLevel) {
        ReadODBCRows("", 1000);
    } else if (In(ClosedNormTables(), t)) {
        // Neither call names a table: the closed norms are emptied and read as a group, whichever
        // of them was asked for.
        ClearClosedNorms();
        ReadClosedNorms();
    } else if (In(OpenNormTables(), t)) {
        LoadOpenNormChain(level);
    } else if (t == M_ANERKENDELSER || t == M_MIDDELAFGR) {
        ClearPCPNorms();
        ReadPCPNorms();
    } else if (IsPropertyTable(t)) {
        // Property-data and year buffers read their own rows.
    } else {
        ReadODBCRows("", 1000);
    }
}

void TDBBAll::IndexChanged() {
    LastIndex = MissingInt;
}

int TDBBAll::CompareRecs(const void*, const void*) {
    // Any two records count as equal here; a buffer that needs an order has to override this.
    return 0;
}

void TDBBAll::ResetSearchState() {
    LastKey = MissingInt;
    LastIndex = -1;
    LastFound = MissingInt;
}

bool TDBBAll::InsertAt(const void* rec, int32_t index) {
    // Reset even if the insert then fails, which costs no more than a new search.
    ResetSearchState();
    return TExDbBuffer::InsertAt(rec, index);
}

bool TDBBAll::Delete(int32_t index) {
    ResetSearchState();
    return TExDbBuffer::Delete(index);
}

bool TDBBAll::FindMatching(const TColumnKey& key, void* rec, int32_t& index) {
    // Record numbers start at 1, which leaves 0 free for no match. With key values 5, 7, 7 stored
    // and 7 in rec, index becomes 2 and the answer is false.
    index = FirstMatching(*this, key, rec);
    if (index == 0)
        return true;
    GetRec(rec, index);
    return false;
}

int32_t TDBBAll::GetLastFound() {
    return LastFound;
}

} // namespace kv
