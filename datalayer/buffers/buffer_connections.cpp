// Opening and closing the table buffers' connections, and the rule that assigns one to a table.
#include "datalayer/buffers/buffer_connections.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "datalayer/buffers/norm_table_sets.h"
#include "datalayer/catalogue/catalogue.h"
#include "datalayer/general/user_message_hooks.h"

namespace kv {

namespace {

// Decides which of four connection variables serves a table, and opens and closes the connections
// behind them. The choice tests fixed table sets first and looks at the level letter only for
// tables in none of them. It yields the address of a variable, which stays the same while the
// connection in it comes and goes. Opening and closing go through one shared pair of helpers that
// skip work already done and trace what they did.
constexpr std::array NormDatabaseAtEveryLevel{M_SORTSGRUPPER, M_NORMSAET, M_ADMNORMDATA, M_NORMRELEASE,
                                              M_STRUKVERS};

constexpr std::array ConversionSource{LK_FIRSTWMT,       LK_GOEDNINGSTYPER,   LK_AFGROEDETYPE,
                                      LK_MASKINER,       LK_HUSDYRPRODPARAM,  AAD_OPLAND,
                                      AAD_DELOPLAND,     AAD_ADMMARK,         NT_NORM_N_FIX,
                                      NT_NORM_NYTTIG,    NT_NORM_KORR_NYTTIG, NT_NORM_NFJERNET,
                                      KO_RAVN_PARAMETER, KO_AFLOEBSFORHOLD,   KO_ENSILAGETYPE,
                                      KO_OPBFORM,        KO_OPBSTED,          KO_STTYPE,
                                      KO_IDST,           KO_MARKANV,          KO_HUSDYRTYPE_KV,
                                      KO_MIDDEL,         KO_VIRKMIDDEL,       KO_PLDNORMANDREFORFR,
                                      KO_LASTWMT};

constexpr std::array ConversionTarget{LK_EJENDOM,    LK_MARK,          LK_UDBYTTE,        LK_GDNLAGER,
                                      LK_HUSDYRHOLD, LK_GDNAFTALE,     LK_GDNUDBRINGNING, LK_JORDBUNDSPROEVE,
                                      LK_BEHANDLING, KO_KV3_PARAMETER, KO_BEDRLEDER,      KO_INTERV,
                                      KO_KONTAKT};

template <size_t N> bool Holds(const std::array<ODBCTableNo, N>& set, ODBCTableNo table) {
    return std::find(set.begin(), set.end(), table) != set.end();
}

// Every table of the RAVN database but the three that the source holds.
bool IsRavnTargetTable(ODBCTableNo table) {
    // AAD_EJENDOM passes on its prefix, while AAD_DELOPLAND has the prefix but is in
    // ConversionSource and gives false. The name look-up needs a number inside the table list,
    // which TableToODBCNiv checks first.
    return std::strncmp(ODBCTableNames[table], "AAD_", 4) == 0 && !Holds(ConversionSource, table);
}

} // namespace

TBufferConnections::TBufferConnections(TODBCLayer& layer, TODBCLogin login)
    : layer_(layer), login_(std::move(login)) {}

TBufferConnections::~TBufferConnections() {
    // Silently: whoever the log hook reaches may already be gone. Freeing a connection never
    // raises.
    MarkdbConn.reset();
    MNormConn.reset();
    ConvSourceConn.reset();
    ConvTargetConn.reset();
}

// The result points at a member of this object, so it must not be used after the object is gone.
// It is non-null for a served table even when no connection is open.
TConnVar TBufferConnections::TableToODBCNiv(ODBCTableNo table, char level) const {
    if (table >= ODBCTableCount)
        return nullptr;
    // The sets are tested before the letter, so these tables get their variable at any letter:
    // M_NORMSAET at X still gives MNormConn.
    if (Holds(NormDatabaseAtEveryLevel, table))
        return &MNormConn;
    if (Holds(ConversionSource, table))
        return &ConvSourceConn;
    if (Holds(ConversionTarget, table) || IsRavnTargetTable(table))
        return &ConvTargetConn;
    // The letter is case-sensitive: M_SORTSINDEKS gives MarkdbConn at E, MNormConn at V and
    // nullptr at e.
    switch (level) {
    case 'E':
        return &MarkdbConn;
    case 'L':
    case 'V':
        return IsNormDatabaseTable(table) ? &MNormConn : nullptr;
    default:
        return nullptr;
    }
}

void TBufferConnections::Log(const char* name, const char* text) const {
    if (LogMsg)
        LogMsg(name, text);
}

void TBufferConnections::Open(std::unique_ptr<ODBCdbCl>& conn, const char* operation, const char* dataSource,
                              const char* failure) {
    // An open connection is kept as it is, without a new connect or a trace line.
    if (conn != nullptr)
        return;
    conn = std::make_unique<ODBCdbCl>(dataSource, login_.userName, login_.password, layer_);
    if (!conn->Succeeded()) {
        // Freed at once: a failed object left in the variable would make the next open a silent
        // no-op and every buffer fail with a less telling text.
        conn.reset();
        // This raises, so the trace line below is written only for a connection that succeeded.
        KvSysError(layer_.Translate ? layer_.Translate(failure) : std::string(failure));
    }
    Log(operation, dataSource);
}

void TBufferConnections::Close(std::unique_ptr<ODBCdbCl>& conn, const char* operation,
                               const char* dataSource) {
    if (conn == nullptr)
        return;
    // The connection is freed before the trace line, so the line reports a close that has already
    // happened.
    conn.reset();
    Log(operation, dataSource);
}

void TBufferConnections::OpenMarkdb() {
    Open(MarkdbConn, "OpenMarkdb", "markdb", "¤0 Kunne ikke åbne ODBC-forbindelsen markdb");
}

void TBufferConnections::OpenMNorm() {
    Open(MNormConn, "OpenMNorm", "m_norm", "¤0 Kunne ikke åbne ODBC-forbindelse til m_norm");
}

void TBufferConnections::OpenConvConnections() {
    Open(ConvSourceConn, "OpenConvConnections", "wmt_fra", "¤0 Kunne ikke åbne ODBC-forbindelsen wmt_fra");
    // When the target fails, the source stays open. A later call then skips the source and tries
    // the target alone.
    Open(ConvTargetConn, "OpenConvConnections", "wmt_til", "¤0 Kunne ikke åbne ODBC-forbindelsen wmt_til");
}

void TBufferConnections::CloseMarkdb() {
    Close(MarkdbConn, "CloseMarkdb", "markdb");
}

void TBufferConnections::CloseMNorm() {
    Close(MNormConn, "CloseMNorm", "m_norm");
}

void TBufferConnections::CloseConvConnections() {
    Close(ConvSourceConn, "CloseConvConnections", "wmt_fra");
    Close(ConvTargetConn, "CloseConvConnections", "wmt_til");
}

} // namespace kv
