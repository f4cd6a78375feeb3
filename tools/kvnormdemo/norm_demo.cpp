// Making the demo norm set.
#include "tools/kvnormdemo/norm_demo.h"

#include <map>
#include <memory>

#include "datalayer/bufferregistry/buffer_registry.h"
#include "datalayer/buffers/bin_file.h"
#include "datalayer/buffers/buffer_connections.h"
#include "datalayer/buffers/notification_system.h"
#include "datalayer/buffers/ram_table.h"
#include "datalayer/catalogue/database_kinds.h"
#include "datalayer/normbuffers/db_treat.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_file_sets.h"
#include "datalayer/normbuffers/norm_files.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_statement.h"
#include "tools/kvnormdemo/demo_rows.h"
#include "tools/kvschema/schema_database.h"

namespace kv {

namespace {

// Builds a demo norm set in a folder from text files of rows. Write loads the rows, creates two
// empty databases, inserts the rows and then produces the binary norm files by way of the norm
// buffers, once at level 'L' and once at level 'V'. The buffers depend on the shared NormEnv, so
// it is filled before the first of them is created. A failure comes back as false with a text in
// error, and WriteNormDemo brings exceptions into that form and resets the environment.
constexpr const char* NationalSource = "QV";
constexpr const char* AdviserSet = "ABC03";
constexpr const char* Member = "1234";

bool InsertRows(ODBCdbCl& db, const std::vector<TDemoRow>& rows, std::string& error) {
    for (const TDemoRow& r : rows) {
        // SQLInsert gets a writable pointer while the rows are const, so it works on a copy.
        std::vector<uint8_t> work = r.Record;
        ODBCSTMT stmt(db);
        stmt.SQLInsert(r.Table, work.data());
        if (!stmt.Succeeded())
            return error = std::string("cannot insert a row of ") + ODBCTableNames[r.Table], false;
    }
    return true;
}

bool WritePCPFile(const std::vector<TDemoRow>& rows, const TCatalogueGeneration& catalogue, std::string& error) {
    TBinFile file(PCPNormBinFileName());
    file.OpenWrite();
    // A block without rows is still saved, as an empty table, so the sequence of blocks in the
    // file does not depend on the data.
    for (ODBCTableNo t : PCPNormBlocks()) {
        TRAMTable table(catalogue.RecordSize(t), RAMTableModeDatabase, ODBCTablePrefixes[t], 1);
        for (const TDemoRow& r : rows)
            if (r.Table == t)
                table.AddRec(r.Record.data());
        table.SaveToBinFile(file);
    }
    file.CloseWrite();
    // The loop above passes over rows of tables that are not among the blocks. A row outside the
    // set makes the call fail, although the file has been written by then.
    for (const TDemoRow& r : rows)
        if (!PCPNormSet().Contains(r.Table))
            return error = std::string("m_pcp.txt holds a row of ") + ODBCTableNames[r.Table], false;
    return true;
}

bool Write(const std::filesystem::path& folder, const std::filesystem::path& dataDir, std::string& error) {
    const TCatalogueGeneration catalogue{FieldGeneration};
    // Generation 6 carries no plant-protection table and writes no m_pcp.bin.
    const bool withPCP = !PCPNormBlocks().empty();
    std::map<std::string, std::vector<TDemoRow>> rows;
    // All text files are read before a folder or database is created, so a bad data file leaves
    // nothing behind. Without plant-protection blocks m_pcp is not loaded, and the last line of
    // this function then does not ask for its rows.
    for (const char* name : {"m_norm", "markdb", "m_pcp"})
        if ((withPCP || std::string(name) != "m_pcp") && !LoadDemoRows(dataDir / (std::string(name) + ".txt"), catalogue, rows[name], error))
            return false;
    std::filesystem::create_directories(folder / "normer" / "mark");
    std::filesystem::create_directories(folder / "mark" / "data");
    // CreateSchemaDatabase refuses a file that exists, so a second run on a finished demo stops
    // here, before a row is inserted.
    for (const char* kind : {"m_norm", "markdb"})
        if (!CreateSchemaDatabase(*FindDatabaseKind(kind), FieldGeneration, folder / (std::string(kind) + ".mdb"),
                                  error))
            return false;

    TODBCLayer layer;
    layer.Catalogue = catalogue;
    // A dsn of markdb becomes markdb.mdb in the demo folder; the other two arguments are ignored.
    layer.GetODBCConnectString = [&](const std::string& dsn, const std::string&,
                                     const std::string&) -> std::optional<std::string> {
        return SQLiteConnectString(folder / (dsn + ".mdb"));
    };
    TNotificationSystem notifications;
    TBufferConnections connections(layer, TODBCLogin{});
    connections.OpenMNorm();
    connections.OpenMarkdb();
    if (!InsertRows(*connections.MNormConn, rows["m_norm"], error) ||
        !InsertRows(*connections.MarkdbConn, rows["markdb"], error))
        return false;

    // The environment gets pointers to locals of this function, which end with it. That is why
    // WriteNormDemo calls ResetNormEnv once Write is over.
    TNormEnv& env = NormEnv();
    env.Layer = &layer;
    env.Notifications = &notifications;
    env.Connections = &connections;
    env.NormerDir = (folder / "normer").string() + "/";
    env.FieldModuleDir = (folder / "mark").string() + "/";
    SetKilde(NationalSource, AdviserSet, Member);
    try {
        // The pass at 'L' writes the national open norms and the closed norms, the pass at 'V'
        // only the adviser set's open norms. Each pass sets the level before it creates the
        // buffers and frees them before the next begins.
        SetNiveau('L');
        CreateDBBuffers();
        WriteOpenNorms('L', NationalSource);
        TTableBinWriter().Write(ClosedNormSet(), 'L', ClosedNormBinFileName());
        FreeDBBuffers();
        SetNiveau('V');
        CreateDBBuffers();
        WriteOpenNorms('V', AdviserSet);
        FreeDBBuffers();
    } catch (...) {
        // Frees the buffers while the connections still exist; the rethrow then unwinds the stack
        // and destroys the connections.
        FreeDBBuffers();
        throw;
    }
    return !withPCP || WritePCPFile(rows["m_pcp"], catalogue, error);
}

} // namespace

bool WriteNormDemo(const std::filesystem::path& folder, const std::filesystem::path& dataDir, std::string& error) {
    bool done = false;
    try {
        done = Write(folder, dataDir, error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    ResetNormEnv();
    return done;
}

} // namespace kv
