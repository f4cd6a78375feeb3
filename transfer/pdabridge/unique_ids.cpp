// The import's id counters.
#include "transfer/pdabridge/unique_ids.h"

#include <cstring>
#include <string>
#include <vector>

#include "datalayer/buffers/buffer_connections.h"
#include "datalayer/catalogue/catalogue.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_statement.h"
#include "transfer/pdabridge/pda_hooks.h"

namespace kv {

namespace {

// Hands out new ids by reading a table's highest id once and counting on in memory. Next calls
// HighestId only while a kind's counter is unread, and this table tells it which table and column
// to ask. Clear makes the next call read again. Both database failures and a missing connection
// end in DbError, which shows the box and raises.
struct TIdColumn {
    ODBCTableNo Table;
    const char* Column;
    const char* Kind;
};
// Next indexes these rows with TKind, so they must keep the order Bhd, Mfp, Mfb, Ghn.
constexpr TIdColumn IdColumns[] = {
    {M_BEHANDLING, "BHD_ID", "BHD"},
    {M_MARKFORBRUGSPAKKE, "MFP_ID", "MFP"},
    {M_MARKFORBRUG, "MFB_ID", "MFB"},
    {M_HUSDYRGDNHAEND, "GHN_ID", "GHN"},
};

[[noreturn]] void DbError(const TIdColumn& id) {
    const std::string text = NormEnv().Tr(std::string("¤0 DBfejl i GET_UNIK_") + id.Kind + "_ID");
    PdaErrorBox(text);
    throw EKvFatalErr(text);
}

int32_t HighestId(const TIdColumn& id) {
    const TNormEnv& env = NormEnv();
    if (env.Connections == nullptr || env.Connections->MarkdbConn == nullptr || env.Layer == nullptr)
        DbError(id);
    const TTableLayout* layout = env.Layer->Catalogue.Layout(id.Table);
    if (layout == nullptr)
        DbError(id);
    std::vector<char> rec(static_cast<size_t>(layout->RecordSize));
    bool selected = false;
    try {
        ODBCSTMT stmt(*env.Connections->MarkdbConn);
        // The first row alone: the file is read no further.
        const RETCODE rc = stmt.SQLSelectEach(
            id.Table, rec.data(), std::string("order by ") + id.Column + " desc", [] { return false; });
        // No row at all gives 0, so the first id handed out is 1.
        if (rc == ODBCNoDataFound)
            return 0;
        selected = stmt.Succeeded();
    } catch (const std::exception&) {
        // The layer's own report has been made; the import ends with the counter's error.
    }
    if (!selected)
        DbError(id);
    // The id is the table's first column.
    int32_t highest = 0;
    std::memcpy(&highest, rec.data() + layout->Columns[0].Offset, sizeof highest);
    return highest;
}

} // namespace

int32_t TUniqueIds::Next(TKind kind) {
    int32_t& counter = counters_[kind];
    if (counter == NotRead)
        counter = HighestId(IdColumns[kind]);
    // The counter is stored before the id is returned. If HighestId raises, it stays NotRead and
    // the next call tries the database again.
    return ++counter;
}

void TUniqueIds::Clear() {
    counters_.fill(NotRead);
}

} // namespace kv
