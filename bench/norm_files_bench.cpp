// Opening the national open norms of a norm database with 65 000 open-norm rows: from the binary
// norm file m_aanla.bin (the way the field programs load them) beside reading the same rows of
// each table by SQL through the ODBC layer, and the ratio.
//
// The database is filled by the raw sqlite3 API; both sides then load the 22 tables of the
// national set into their cleared buffers, through the table-treatment reader.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "bench/bench_support.h"
#include "datalayer/bufferregistry/buffer_registry.h"
#include "datalayer/buffers/buffer_connections.h"
#include "datalayer/buffers/ex_db_buffer.h"
#include "datalayer/buffers/notification_system.h"
#include "datalayer/catalogue/database_kinds.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/db_treat.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_file_sets.h"
#include "datalayer/normbuffers/norm_files.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/schemadatabase/schema_database.h"

namespace kv {
namespace {

// The folder object is made at the first call and shared by the whole process, so the database,
// the norm file directories and the connect strings below all resolve to the same place.
const bench::BenchFolder& Folder() {
    static const bench::BenchFolder folder("kv_norm_files_bench_");
    return folder;
}

// Opens without SQLITE_OPEN_CREATE, so the schema database must already exist; Prepare creates it
// first. The four inserts add 20 000 plans, 5 000 crops, 20 000 prices and 20 000 treatments, 65
// 000 rows in all.
void Fill(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error("sqlite3_open_v2");
    // Each recursive n counts from 1 up to its limit. The references are fixed-width text:
    // printf('%6d  0LQV', 42) gives 42 right-aligned in six places, then "  0", "L" and "QV", the
    // same number, 0, level and source that plan row 42 holds in its own columns. A change to
    // those columns in M_STDPLAN must therefore be repeated in both printf calls.
    const char* sql = R"(
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)
        INSERT INTO M_STDPLAN (SPL_NORMNR, SPL_PARTINR, SPL_NIVEAU, SPL_OPTID, SPL_NORMTID, SPL_SLUTTID,
                               SPL_KILDE, SPL_NAVN, SPL_UDVALG)
        SELECT i, 0, 'L', '2004-01-05 08:00:00', '2000-01-01', '2099-12-31', 'QV', 'Plan ' || i, 'J' FROM n;
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000)
        INSERT INTO M_STDAFGR (SAF_NORMNR, SAF_PARTINR, SAF_NIVEAU, SAF_OPTID, SAF_NORMTID, SAF_SLUTTID,
                               SAF_KILDE, SAF_NAVN, SAF_SOGETEKST, SAF_UDVALG)
        SELECT i, 0, 'L', '2004-01-05 08:00:00', '2000-01-01', '2099-12-31', 'QV', 'Afgrøde ' || i, 'A' || i, 'J'
        FROM n;
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)
        INSERT INTO M_PRISER (PRI_NORMREF, PRI_NORMTID, PRI_SLUTTID, PRI_NIVEAU, PRI_KILDE, PRI_PRISEMNE,
                              PRI_PRISSPEC, PRI_PRIS)
        SELECT printf('%6d  0LQV', i), '2003-01-01', '2099-12-31', 'L', 'QV', 1, 1, i FROM n;
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)
        INSERT INTO M_STDBEHANDLING (SBH_STDPLANREF, SBH_ID, SBH_OPTID, SBH_DATO, SBH_AREAL)
        SELECT printf('%6d  0LQV', i), 1, '2004-01-05 08:00:00', 401, 100 FROM n;)";
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // The text is copied before sqlite3_free gives the message's memory back, and the database
        // is closed before the throw because no destructor does it.
        const std::string text = message ? message : "sqlite3_exec";
        sqlite3_free(message);
        sqlite3_close(db);
        throw std::runtime_error(text);
    }
    sqlite3_close(db);
}

struct Session {
    // The catalogue generation and the connect string function are set on the layer before
    // OpenMNorm makes use of it. The norm environment then receives plain pointers to this
    // object's members, so the session must stay alive as long as the environment is used.
    Session() : connections(layer, TODBCLogin{}) {
        layer.Catalogue = TCatalogueGeneration{FieldGeneration};
        // Maps a data source name to a file in the bench folder, so "m_norm" becomes m_norm.mdb,
        // the file Prepare fills. The other two arguments are ignored.
        layer.GetODBCConnectString = [](const std::string& dsn, const std::string&,
                                        const std::string&) -> std::optional<std::string> {
            return SQLiteConnectString(Folder().File(dsn + ".mdb"));
        };
        connections.OpenMNorm();
        TNormEnv& env = NormEnv();
        env.Layer = &layer;
        env.Notifications = &notifications;
        env.Connections = &connections;
        env.NormerDir = Folder().File("normer").string() + "/";
        env.FieldModuleDir = Folder().File("mark").string() + "/";
        SetNiveau('L');
        CreateDBBuffers();
    }
    // The buffers are freed while the environment is still set, and the environment is reset
    // before the members it points to are destroyed.
    ~Session() {
        FreeDBBuffers();
        ResetNormEnv();
    }
    // Runs before the BestTimer starts in both benchmarks, so the printed times hold the load
    // alone, while the benchmark library's own time includes the clearing.
    void ClearSet() {
        for (ODBCTableNo t : NationalOpenNormBlocks())
            TableToDBBNiv(t, 'L')->Clear();
    }
    int64_t Rows() {
        int64_t n = 0;
        // A buffer without a first record adds 0, and its RecCount is not asked for.
        for (ODBCTableNo t : NationalOpenNormBlocks())
            n += TableToDBBNiv(t, 'L')->GetRecPtr(1) != nullptr ? TableToDBBNiv(t, 'L')->RecCount() : 0;
        return n;
    }
    // Must be declared before connections, whose constructor takes it: members are built in
    // declaration order and destroyed in reverse.
    TODBCLayer layer;
    TNotificationSystem notifications;
    TBufferConnections connections;
};

// Built at the first call, which must come after the database file is filled. Folder() is
// constructed earlier, so at exit the session is destroyed before the folder object.
Session& TheSession() {
    static Session session;
    return session;
}

// The order matters: directories, schema, rows, session, and last the norm file, whose writing
// needs the environment that the session sets up.
void Prepare() {
    std::filesystem::create_directories(Folder().File("normer") / "mark");
    std::string error;
    if (!CreateSchemaDatabase(*FindDatabaseKind("m_norm"), FieldGeneration, Folder().File("m_norm.mdb"),
                              error))
        throw std::runtime_error(error);
    Fill(Folder().File("m_norm.mdb"));
    TheSession();
    WriteOpenNorms('L', "QV");
}

void FromNormFile(benchmark::State& state) {
    Session& s = TheSession();
    for (auto _ : state) {
        s.ClearSet();
        // The timer covers the rest of the loop body. Its name is the key main looks up, so the
        // two texts must change together.
        bench::BestTimer timer("open norms, m_aanla.bin");
        TTableBinReader().Read(OpenNormSet('L'), 'L', OpenNormBinFileName('L', "QV"));
    }
    // Counted after the loop, from what the last read left in the buffers; equal counts in both
    // benchmarks show that both ways loaded the same number of rows.
    state.counters["rows"] = static_cast<double>(s.Rows());
}

void BySql(benchmark::State& state) {
    Session& s = TheSession();
    for (auto _ : state) {
        s.ClearSet();
        bench::BestTimer timer("open norms, ODBC");
        // The reader, the set and the level are those of FromNormFile; only the last argument
        // differs, so the ratio compares the two sources.
        TTableBinReader().Read(OpenNormSet('L'), 'L', "");
    }
    state.counters["rows"] = static_cast<double>(s.Rows());
}

} // namespace
} // namespace kv

int main(int argc, char** argv) {
    using namespace kv;
    Prepare();
    benchmark::RegisterBenchmark("FromNormFile", FromNormFile)->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BySql", BySql)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double file = bench::BestTimes()["open norms, m_aanla.bin"];
    const double sql = bench::BestTimes()["open norms, ODBC"];
    // If a benchmark filter leaves one side out, there is no time for it and the ratio line is not
    // printed.
    if (file > 0 && sql > 0)
        std::printf("\nnational open norms, 22 tables: m_aanla.bin %.1f ms   ODBC %.1f ms   ratio %.2f\n",
                    file * 1000, sql * 1000, sql / file);
    return 0;
}
