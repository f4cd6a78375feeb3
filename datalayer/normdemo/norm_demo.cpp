// Making the demo norm set.
#include "datalayer/normdemo/norm_demo.h"

#include <map>
#include <memory>
#include <vector>

#include "datalayer/bufferregistry/buffer_registry.h"
#include "datalayer/buffers/bin_file.h"
#include "datalayer/buffers/buffer_connections.h"
#include "datalayer/buffers/ex_db_buffer.h"
#include "datalayer/buffers/notification_system.h"
#include "datalayer/buffers/ram_table.h"
#include "datalayer/catalogue/database_kinds.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/db_treat.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_file_sets.h"
#include "datalayer/normbuffers/norm_files.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/normdemo/demo_rows.h"
#include "datalayer/normdemo/norm_demo_env.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_statement.h"
#include "datalayer/schemadatabase/schema_database.h"
#include "platform/file_error_reason.h"
#include "platform/platform_errors.h"

namespace kv {

namespace {

// Builds a demo folder: two databases filled from text rows, and binary norm files saved mostly
// from buffers that read those databases back. WriteNormDemo refuses a folder that already holds
// one of the files, runs Write, and deletes the results if it fails. Write works on databases
// under temporary names and renames them as its last step. The databases must be filled before the
// level buffers load from them. The norm environment is shared state, pointed at the demo during
// the work and reset afterwards.
constexpr const char* NationalSource = "QV";
constexpr const char* AdviserSet = "ABC03";
constexpr const char* Member = "1234";

// Stops at the first row that fails and leaves the earlier ones in the database; the whole file is
// deleted by WriteNormDemo in that case.
bool InsertRows(ODBCdbCl& db, const std::vector<TDemoRow>& rows, std::string& error) {
    for (const TDemoRow& r : rows) {
        // SQLInsert gets a copy, because it takes a writable record and the caller's rows are
        // const.
        std::vector<uint8_t> work = r.Record;
        ODBCSTMT stmt(db);
        stmt.SQLInsert(r.Table, work.data());
        if (!stmt.Succeeded())
            return error = std::string("kan ikke indsætte en række i ") + ODBCTableNames[r.Table], false;
    }
    return true;
}

// Saves one block for each table of PCPNormBlocks, in that order, and a table without rows still
// gets its block.
bool WritePCPFile(const std::vector<TDemoRow>& rows, const TCatalogueGeneration& catalogue, std::string& error) {
    TBinFile file(PCPNormBinFileName());
    file.OpenWrite();
    for (ODBCTableNo t : PCPNormBlocks()) {
        TRAMTable table(catalogue.RecordSize(t), RAMTableModeDatabase, ODBCTablePrefixes[t], 1);
        for (const TDemoRow& r : rows)
            if (r.Table == t)
                table.AddRec(r.Record.data());
        table.SaveToBinFile(file);
    }
    file.CloseWrite();
    // The loop above passes over rows of tables outside the blocks, so they are reported here
    // instead of vanishing. The file is already written by then; WriteNormDemo removes it.
    for (const TDemoRow& r : rows)
        if (!PCPNormSet().Contains(r.Table))
            return error = std::string("m_pcp.txt indeholder en række af ") + ODBCTableNames[r.Table], false;
    return true;
}

// The closed norm file's own structure version, which its programs check before they trust it.
constexpr int32_t ClosedNormStrukVers(TSchemaGeneration gen) {
    return gen == TSchemaGeneration::Gen6 ? 14 : 13;
}

// Every file the demo writes, relative to its folder.
std::vector<std::filesystem::path> DemoFiles(bool withPCP) {
    // Serves both the check for existing files and the removal after a failure, so a new output
    // file must be listed here to be covered by both.
    std::vector<std::filesystem::path> files{"m_norm.mdb", "markdb.mdb", "normer/mark/m_aanla.bin",
                                             "normer/mark/m_aan07.bin", "mark/data/m_lnorm.bin"};
    if (withPCP)
        files.emplace_back("mark/data/m_pcp.bin");
    return files;
}

// The database of a kind while the demo is written; renamed into place when all went well.
std::filesystem::path Staged(const std::filesystem::path& folder, const std::string& dsn) {
    // For example, m_norm becomes m_norm.demo.mdb, a name that DemoFiles does not list.
    return folder / (dsn + ".demo.mdb");
}

// The member's row replaces the blank one of the empty database and takes its structure version.
bool StampMember(ODBCdbCl& markdb, std::vector<TDemoRow>& rows, std::string& error) {
    // Has to run before the markdb rows are inserted: it empties the table, and it changes the
    // version in the rows still in memory.
    fr::TRec_M_ADMEJDDATA blank{};
    {
        // The inner block ends this statement before the delete runs on the same connection.
        ODBCSTMT select(markdb);
        select.SQLSelect(M_ADMEJDDATA, &blank, "");
        if (!select.Succeeded())
            return error = "kan ikke læse M_ADMEJDDATA i den tomme markdb", false;
    }
    ODBCSTMT clear(markdb);
    clear.SQLExecDirect("delete from M_ADMEJDDATA");
    if (!clear.Succeeded())
        return error = "kan ikke tømme M_ADMEJDDATA", false;
    for (TDemoRow& r : rows)
        if (r.Table == M_ADMEJDDATA)
            reinterpret_cast<fr::TRec_M_ADMEJDDATA*>(r.Record.data())->AED_STRUKTUR_VERS = blank.AED_STRUKTUR_VERS;
    return true;
}

// The closed norms as the level-L buffers load them, but M_STRUKVERS with the closed file's own
// version in place of the norm database's.
void WriteClosedNorms() {
    // Needs the level-L buffers created beforehand, since the buffer pointers are used without a
    // test.
    TBinFile file(ClosedNormBinFileName());
    file.OpenWrite();
    for (ODBCTableNo t : ClosedNormBlocks()) {
        TExDbBuffer& b = *TableToDBBNiv(t, 'L');
        b.Clear();
        b.ReadODBC(b.GetWhere('L'), 1000);
        if (t == M_STRUKVERS)
            for (int32_t i = 1; i <= b.RecCount(); ++i)
                static_cast<fr::TRec_M_STRUKVERS*>(b.GetRecPtr(i))->STV_STRUKVERS = ClosedNormStrukVers(FieldGeneration);
        b.SaveToBinFile(file);
        // Emptied again so that the replaced version does not linger in the buffer.
        b.Clear();
    }
    file.CloseWrite();
}

bool Write(const std::filesystem::path& folder, const std::filesystem::path& dataDir, bool withPCP,
           std::string& error) {
    const TCatalogueGeneration catalogue{FieldGeneration};
    std::map<std::string, std::vector<TDemoRow>> rows;
    // Without plant-protection blocks m_pcp.txt is not even opened.
    for (const char* name : {"m_norm", "markdb", "m_pcp"})
        if ((withPCP || std::string(name) != "m_pcp") &&
            !LoadDemoRows(dataDir / (std::string(name) + ".txt"), catalogue, rows[name], error))
            return false;
    std::filesystem::create_directories(folder / "normer" / "mark");
    std::filesystem::create_directories(folder / "mark" / "data");
    for (const char* kind : {"m_norm", "markdb"})
        if (!CreateSchemaDatabase(*FindDatabaseKind(kind), FieldGeneration, Staged(folder, kind), error))
            return false;

    TODBCLayer layer;
    layer.Catalogue = catalogue;
    // The connections made below reach the databases under their temporary names through this
    // function.
    layer.GetODBCConnectString = [&](const std::string& dsn, const std::string&,
                                     const std::string&) -> std::optional<std::string> {
        return SQLiteConnectString(Staged(folder, dsn));
    };
    TNotificationSystem notifications;
    TBufferConnections connections(layer, TODBCLogin{});
    connections.OpenMNorm();
    connections.OpenMarkdb();
    // The short-circuit keeps the order: the member's row is stamped first, then the rows go in,
    // and the first failure ends the chain with its own error text.
    if (!StampMember(*connections.MarkdbConn, rows["markdb"], error) ||
        !InsertRows(*connections.MNormConn, rows["m_norm"], error) ||
        !InsertRows(*connections.MarkdbConn, rows["markdb"], error))
        return false;

    // The environment now holds pointers to this function's local objects, so it must be reset
    // once they are gone; WriteNormDemo does that on success and on failure.
    PointNormEnvAtDemo(folder, layer, notifications, connections);
    SetKilde(NationalSource, AdviserSet, Member);
    try {
        // Each level gets its own set of buffers, freed before the next is created. National norms
        // fill both the open and the closed file at level L, the adviser set one open file at
        // level V.
        SetNiveau('L');
        CreateDBBuffers();
        WriteOpenNorms('L', NationalSource);
        WriteClosedNorms();
        FreeDBBuffers();
        SetNiveau('V');
        CreateDBBuffers();
        WriteOpenNorms('V', AdviserSet);
        FreeDBBuffers();
    } catch (...) {
        // Frees the buffers while the connections still exist, then passes the exception on.
        FreeDBBuffers();
        throw;
    }
    if (withPCP && !WritePCPFile(rows["m_pcp"], catalogue, error))
        return false;
    // The databases are closed before the rename, which Windows can refuse for an open file.
    connections.CloseMarkdb();
    connections.CloseMNorm();
    for (const char* kind : {"m_norm", "markdb"}) {
        std::error_code ec;
        // If the second rename fails, the first database already has its final name. The clean-up
        // covers this, as it removes both temporary and final names.
        std::filesystem::rename(Staged(folder, kind), folder / (std::string(kind) + ".mdb"), ec);
        if (ec)
            return error = "kan ikke omdøbe " + Staged(folder, kind).string() + ": " +
                           FileErrorReason(ec.value()),
                   false;
    }
    return true;
}

} // namespace

bool WriteNormDemo(const std::filesystem::path& folder, const std::filesystem::path& dataDir, std::string& error) {
    // Generation 6 carries no plant-protection table and writes no m_pcp.bin.
    const bool withPCP = !PCPNormBlocks().empty();
    std::error_code ec;
    for (const std::filesystem::path& f : DemoFiles(withPCP))
        if (std::filesystem::exists(folder / f, ec))
            return error = (folder / f).string() + " findes allerede", false;
    bool done = false;
    try {
        // An exception leaves done false, so it takes the same clean-up path as an ordinary
        // failure.
        done = Write(folder, dataDir, withPCP, error);
    } catch (const EInOutError& e) {
        // A norm file that could not be written: the system's reason, in Danish.
        error = "kan ikke skrive normfilerne i " + folder.string() + ": " + FileErrorReason(e.Code());
    } catch (const std::exception& e) {
        error = e.what();
    }
    ResetNormEnv();
    if (!done) {
        // Nothing of a demo that failed half-way is left: none of its files existed before.
        for (const char* kind : {"m_norm", "markdb"})
            std::filesystem::remove(Staged(folder, kind), ec);
        // Names that were never created are passed over, as the error code is ignored. Directories
        // made on the way stay.
        for (const std::filesystem::path& f : DemoFiles(withPCP))
            std::filesystem::remove(folder / f, ec);
    }
    return done;
}

} // namespace kv
