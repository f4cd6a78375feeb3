// Ravnport's test base folder.
#include "fieldplan/ravnport/ravnport_base_folder_test_support.h"

#include <gtest/gtest.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

#include "datalayer/catalogue/database_kinds.h"
#include "datalayer/general/crc32_seal.h"
#include "datalayer/normdemo/demo_rows.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/dyn_sql.h"
#include "datalayer/odbc/odbc_backend_fixture.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_statement.h"
#include "datalayer/schemadatabase/schema_database.h"
#include "fieldplan/ravn/server_kind_database.h"
#include "framework/core/suite_config.h"
#include "platform/code_page.h"
#include "platform/ipc/child_process.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"

namespace kvtest {

namespace fs = std::filesystem;

namespace {

// Written once per test program: the demo set takes a while.
const fs::path& DemoFolder() {
    // A local static is initialised on the first call only, and later fixtures reuse the folder.
    // If the demo program fails, the exception leaves the static uninitialised, so the next call
    // tries again.
    static const std::unique_ptr<TempFolder> folder = [] {
        auto made = std::make_unique<TempFolder>("kv_ravnport_demo_");
        const ChildResult run =
            RunChild(KV_KVNORMDEMO, {"--generation", "4", (made->Path() / "demo").string()});
        if (run.ExitCode != 0)
            throw std::runtime_error("kvnormdemo: " + run.Err);
        return made;
    }();
    static const fs::path demo = folder->Path() / "demo";
    return demo;
}

// Creates the missing parent folders and replaces an existing file, so the fixtures need not
// prepare the folder tree first.
void Copy(const fs::path& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// Creates an empty database of the given kind and generation. The kind must be a name that
// FindDatabaseKind knows; a failure is thrown with the kind in front of the message.
void MakeDatabase(const char* kind, kv::TSchemaGeneration gen, const fs::path& file) {
    std::string error;
    fs::create_directories(file.parent_path());
    if (!kv::CreateSchemaDatabase(*kv::FindDatabaseKind(kind), gen, file, error))
        throw std::runtime_error(std::string(kind) + ": " + error);
}

} // namespace

// Gives the reason why the server tests cannot run, or nullopt when nothing is missing. A variable
// that is set but empty counts as missing. In a build without KV_ODBC_TEST_POSTGRES the answer is
// always nullopt.
std::optional<std::string> MissingServer() {
#ifdef KV_ODBC_TEST_POSTGRES
    const char* server = std::getenv("KORVANE_PG_CONNECT");
    if (server == nullptr || *server == 0)
        return "KORVANE_PG_CONNECT is not set; start a server with eval \"$(tools/pg_test_cluster.sh start)\"";
#endif
    return std::nullopt;
}

// Builds a complete installation in a temporary folder. The environment is redirected first, then
// the demo files and new databases are laid out, and the configuration comes near the end because
// it needs the connect string of the target.
RavnportBaseFolder::RavnportBaseFolder() : home_(root_.Path() / "home") {
    fs::create_directories(Base());
    fs::create_directories(root_ / "run");
    // XDG_RUNTIME_DIR is required to be accessible to its owner alone, and Qt complains about a
    // runtime folder with wider permissions.
    fs::permissions(root_ / "run", fs::perms::owner_all, fs::perm_options::replace);
    environment_.Set("HOME", home_.string());
    environment_.Set("KORVANE_REGISTRY_DIR", (root_ / "registry").string());
    environment_.Set("XDG_RUNTIME_DIR", (root_ / "run").string());
    environment_.Set("KORVANE_BATCH_LOG", BatchLog().string());
    kv::ResetSuiteConfig();

    const fs::path& demo = DemoFolder();
    Copy(demo / "m_norm.mdb", NormDatabase());
    Copy(demo / "normer" / "mark" / "m_aanla.bin", NationalOpenNorms());
    Copy(demo / "normer" / "mark" / "m_aan07.bin", AdviserOpenNorms());
    Copy(demo / "mark" / "data" / "m_lnorm.bin", ClosedNorms());
    Copy(demo / "mark" / "data" / "m_pcp.bin", Base() / "Mark" / "data" / "m_pcp.bin");
    // Property 4711 and the working copy are made from the same demo database, so they start out
    // with identical contents.
    Copy(demo / "markdb.mdb", PropertyMarkdb("4711"));
    // The working copy the menu made when it last started the field module for 4711.
    Copy(demo / "markdb.mdb", WorkingMarkdb());
    fs::create_directories(ConversionLog().parent_path());
    fs::create_directories(ConverterFolder());
    MakeDatabase("wmt_fra", kv::TSchemaGeneration::Gen4, Source());
#ifdef KV_ODBC_TEST_POSTGRES
    // Either branch must set targetConnect_: WriteConfig puts it into the wmt_til entry, and
    // TargetScalar and OpenTarget connect with it.
    MakeServerTarget();
#else
    MakeDatabase("wmt_til", kv::TSchemaGeneration::Gen4, Target());
    targetConnect_ = kv::SQLiteConnectString(Target());
#endif
    MakeDatabase("menudb", kv::TSchemaGeneration::Gen6, MenuDatabase());
    const fs::path userSetups = Base() / "Bruger" / "brug_ABC.mdb";
    MakeDatabase("opsdb", kv::TSchemaGeneration::Gen6, userSetups);
    // The menu's own format row beside the one a new file comes with.
    Execute(userSetups, "INSERT INTO OPSDB_VERSION (VER_FAG, VER_BRUGERVERSION) VALUES (-2, 4)");
    // Copied after the insert above, so the working copy of the user setup holds both version rows
    // as well.
    Copy(userSetups, Base() / "Arbejd" / "admin" / "opsdb.mdb");
    WriteConfig();
    WriteStartFile();
}

// Drops the schema made for this fixture. An empty schema_ means that none was created, and then
// the server is not contacted.
RavnportBaseFolder::~RavnportBaseFolder() {
#ifdef KV_ODBC_TEST_POSTGRES
    if (!schema_.empty()) {
        // The server's notice of the cascade is no failure to show.
        kv::TODBCLayer& layer = kv::ODBCLayer();
        // The layer is shared by the whole test program, so its two error switches are saved here
        // and put back below; otherwise later tests would run with errors silenced. The inner
        // scope ends the connection before they are restored.
        const bool raise = layer.RaiseODBCErrors;
        const bool show = layer.ShowODBCErrors;
        layer.RaiseODBCErrors = false;
        layer.ShowODBCErrors = false;
        {
            kv::ODBCdbCl admin(kv::ODBCdbCl::Unconnected{});
            admin.DriverConnect(std::getenv("KORVANE_PG_CONNECT"));
            kv::ODBCSTMT stmt(admin);
            stmt.SQLExecDirect("DROP SCHEMA " + schema_ + " CASCADE");
        }
        layer.RaiseODBCErrors = raise;
        layer.ShowODBCErrors = show;
    }
#endif
    kv::ResetSuiteConfig();
}

#ifdef KV_ODBC_TEST_POSTGRES
// Gives each fixture a schema with a unique name on the common server, so tests running side by
// side do not see each other's tables.
void RavnportBaseFolder::MakeServerTarget() {
    const char* server = std::getenv("KORVANE_PG_CONNECT");
    if (server == nullptr || *server == 0)
        throw std::runtime_error("KORVANE_PG_CONNECT is not set");
    const std::string schema = kv::test::UniqueName("kv_ravnport_");
    {
        kv::ODBCdbCl admin(kv::ODBCdbCl::Unconnected{});
        admin.DriverConnect(server);
        kv::ODBCSTMT stmt(admin);
        stmt.SQLExecDirect("CREATE SCHEMA " + schema);
        if (!stmt.Succeeded())
            throw std::runtime_error("cannot create schema " + schema);
    }
    // Stored only once the schema exists, so the destructor never tries to drop one that was not
    // created.
    schema_ = schema;
    // The driver runs ConnSettings on each new connection. Every user of this string, including
    // the program under test through CONFIG.INI, therefore finds unqualified table names in this
    // schema.
    targetConnect_ = std::string(server) + ";ConnSettings=SET search_path TO " + schema;
    kv::ODBCdbCl db(kv::ODBCdbCl::Unconnected{});
    db.DriverConnect(targetConnect_);
    std::string error;
    // If the connection itself failed, the creation is not attempted and the thrown message ends
    // after "wmt_til: ".
    if (!db.Succeeded() ||
        !kv::test::CreateServerKindDatabase(db, *kv::FindDatabaseKind("wmt_til"), kv::TSchemaGeneration::Gen4, error))
        throw std::runtime_error("wmt_til: " + error);
}
#endif

// Reads one value from the target as text, whichever server is behind it. The buffer holds at most
// 255 characters and its terminator. A query that does not succeed gives "<ingen>", the same
// answer Scalar gives when there is no row.
std::string RavnportBaseFolder::TargetScalar(const std::string& sql) const {
    kv::ODBCdbCl db(kv::ODBCdbCl::Unconnected{});
    db.DriverConnect(targetConnect_);
    if (!db.Succeeded())
        throw std::runtime_error("cannot open the target");
    char text[256] = {};
    kv::TDynSQL query("scalar", db);
    query.AddColumn("value", text, 'C', sizeof text - 1);
    if (!kv::ODBCSucceeded(query.Execute(sql)))
        return "<ingen>";
    return kv::Cp1252ToUtf8(text);
}

// Writes the whole file anew each time from the fixed text and configExtra_, so it can be called
// repeatedly without doubling entries. The markdb entry points at the working copy, not at a
// property's own database.
void RavnportBaseFolder::WriteConfig() {
    std::string text = "[SETUP]\nflerbruger=N\nloglevel=0\n"
                       "[MODULER]\nmark=C:\\KorvaneW\\Mark\\\n"
                       "[ARBEJD]\narbejddir=C:\\KorvaneW\\Arbejd\\\n"
                       "[NORMER]\nnormerdir=C:\\KorvaneW\\Normer\\\n"
                       "[EJENDOM]\nejendomdir=C:\\KorvaneW\\Ejendom\\\n"
                       "[BRUGER]\nbrugerdir=C:\\KorvaneW\\Bruger\\\n"
                       "[ODBCConnectStrings]\n"
                       "markdb=" +
                       kv::SQLiteConnectString(WorkingMarkdb()) +
                       "\n"
                       "m_norm=" +
                       kv::SQLiteConnectString(NormDatabase()) +
                       "\n"
                       "wmt_fra=" +
                       kv::SQLiteConnectString(Source()) +
                       "\n"
                       "wmt_til=" + targetConnect_ +
                       "\n"
                       "menudb=" +
                       kv::SQLiteConnectString(MenuDatabase()) +
                       "\n"
                       "OPSDB=" +
                       kv::SQLiteConnectString(Base() / "Arbejd" / "admin" / "opsdb.mdb") + "\n";
    // The extra lines land after the last fixed section. A line without a section heading of its
    // own therefore becomes part of [ODBCConnectStrings].
    for (const std::string& line : configExtra_)
        text += line + "\n";
    // Turns each line end into CR LF, so "loglevel=0\n" is written as "loglevel=0\r\n". The file
    // is opened in binary mode to keep these bytes exactly as built.
    std::string bytes;
    for (char c : text) {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    const fs::path config = Base() / "CONFIG.INI";
    // The stream is a temporary and is closed at the end of this statement. The seal has to come
    // after that, when the contents are complete, and must be renewed after every change to the
    // file.
    std::ofstream(config, std::ios::binary | std::ios::trunc) << bytes;
    if (!kv::WriteIniSeal(config.string()))
        throw std::runtime_error("kan ikke forsegle " + config.string());
}

// Lines from earlier calls are kept, and the file is rewritten and sealed again at once. A program
// that is to see them should be started after this call.
void RavnportBaseFolder::AddToConfig(const std::vector<std::string>& lines) {
    configExtra_.insert(configExtra_.end(), lines.begin(), lines.end());
    WriteConfig();
}

// Starts from the entries for user ABC and member 4711 and applies the extra ones on top.
// {"MEDLEM", "medlemnummer", "4712"} changes the member, while a key not in the list is added. If
// extra names the same key twice, the last one counts.
void RavnportBaseFolder::WriteStartFile(const std::vector<StartFileEntry>& extra) {
    std::vector<StartFileEntry> entries = {
        {"START", "windowshandle", "0"},    {"START", "foerstegang", "1"},
        {"START", "interfaceversion", "1"}, {"START", "LogLevel", "0"},
        {"BRUGER", "initialer", "ABC"},     {"BRUGER", "defaultniveau", "L"},
        {"BRUGER", "toolbar", "J"},         {"MEDLEM", "medlemnummer", "4711"},
        {"MODULER", "mark", "Zuzi"},
    };
    // A later entry of the same key replaces the default one.
    for (const StartFileEntry& e : extra) {
        auto same = std::find_if(entries.begin(), entries.end(), [&](const StartFileEntry& d) {
            return d.section == e.section && d.key == e.key;
        });
        if (same != entries.end())
            *same = e;
        else
            entries.push_back(e);
    }
    WriteSealedStartFile(StartFile().string(), entries);
}

// Runs the program with -C in front of the given arguments, without a display and with its clock
// at 2004-03-01. The caller's variables are placed after these two defaults.
ChildResult
RavnportBaseFolder::RunRavnport(const std::vector<std::string>& arguments,
                                const std::vector<std::pair<std::string, std::string>>& env) const {
    std::vector<std::string> args = {"-C"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<std::pair<std::string, std::string>> all = {{"QT_QPA_PLATFORM", "offscreen"},
                                                            {"KORVANE_RAVNPORT_CLOCK", "2004-03-01"}};
    all.insert(all.end(), env.begin(), env.end());
    return RunChild(KV_RAVNPORT_PROGRAM, args, all);
}

// Starts the program so that it presses btnKonverter by itself, then polls the conversion log
// until the run has ended. The program stays open after a run, so its exit cannot be used as the
// signal.
std::vector<std::string> RavnportBaseFolder::ConvertThroughRavnport(const std::string& today) const {
    // Held in an optional so that the variables can be withdrawn with reset() as soon as the child
    // has been started with them; they do not stay set for the rest of the test.
    std::optional<EnvironmentOverrides> env(std::in_place);
    env->Set("QT_QPA_PLATFORM", "offscreen");
    env->Set("KORVANE_RAVNPORT_CLOCK", today);
    env->Set("KORVANE_CHOOSE_AT_START", "btnKonverter");
    kv::ipc::ChildProcess program(KV_RAVNPORT_PROGRAM, {"-C"});
    env.reset();
    // The line "LOGFIL" is the last that btnKonverterClick writes. Since rfind starts at position
    // 0, this tests whether the line begins with the text.
    const auto ended = [this] {
        const std::vector<std::string> lines = ConversionLogLines();
        return !lines.empty() && lines.back().rfind("--- LOGFIL: ", 0) == 0;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    // Also stops when the program ends early, so a crash at the start does not cost the full two
    // minutes.
    while (!ended() && program.Running() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Asked once more after the loop, because the program may have written its last line and ended
    // between the two tests in the condition.
    const bool done = ended();
    // The run is over and every year committed: the idle program is of no further use.
    if (program.Running()) {
        program.Kill(SIGKILL);
        program.WaitForExit(10000);
    }
    // An expectation and not an exception: the test is marked as failed with the batch log shown,
    // and the caller still gets the lines written so far.
    EXPECT_TRUE(done) << ::testing::PrintToString(BatchLines());
    return ConversionLogLines();
}

// Can be called while the program is still writing. An unfinished last line is left out and turns
// up at a later call. A log that does not exist yet gives an empty list, and a blank line, which
// is just "\r" here, is returned as an empty text.
std::vector<std::string> RavnportBaseFolder::ConversionLogLines() const {
    std::vector<std::string> lines;
    std::ifstream in(ConversionLog(), std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        // A line is whole once its line end is written.
        if (line.empty() || line.back() != '\r')
            break;
        line.pop_back();
        lines.push_back(kv::Cp1252ToUtf8(line));
    }
    return lines;
}

// Opens the target through the caller's layer, so a test can use settings of its own, whereas
// TargetScalar goes through the default one.
std::unique_ptr<kv::ODBCdbCl> RavnportBaseFolder::OpenTarget(kv::TODBCLayer& layer) const {
    auto db = std::make_unique<kv::ODBCdbCl>(kv::ODBCdbCl::Unconnected{}, layer);
    db->DriverConnect(targetConnect_);
    if (!db->Succeeded())
        throw std::runtime_error("cannot open the target");
    return db;
}

// Renames 4711 to the given member throughout that member's field database, which must already
// exist. It replaces the number inside longer texts too: for member 4712 a value "4711-3" becomes
// "4712-3".
void RavnportBaseFolder::MoveRowsTo(const std::string& member) const {
    kv::SqliteDatabase db(PropertyMarkdb(member), kv::SqliteOpenMode::ExistingOnly, 5000);
    // The statements are collected first and run after the column query has been closed, so the
    // schema is not being read while the tables are changed.
    std::vector<std::string> updates;
    {
        kv::SqliteStatement columns(db, "SELECT m.name, p.name FROM sqlite_master m, pragma_table_info(m.name) p "
                                        "WHERE m.type = 'table'");
        while (columns.Step()) {
            // The LIKE condition limits each update to values that contain the number. Others,
            // NULL among them, are not rewritten through replace().
            const std::string column(columns.ColumnText(1));
            updates.push_back("UPDATE " + std::string(columns.ColumnText(0)) + " SET " + column + " = replace(" +
                              column + ", '4711', '" + member + "') WHERE " + column + " LIKE '%4711%'");
        }
    }
    db.Exec("BEGIN");
    for (const std::string& sql : updates)
        db.Exec(sql);
    db.Exec("COMMIT");
}

// Adds rows for a second member to the source database and leaves those of 4711 in place, unlike
// MoveRowsTo, which changes the rows themselves. A second call for the same member would insert
// the rows again.
void RavnportBaseFolder::CopySourceRowsTo(const std::string& member) const {
    kv::SqliteDatabase db(Source(), kv::SqliteOpenMode::ExistingOnly, 5000);
    std::map<std::string, std::vector<std::string>> tables;
    {
        kv::SqliteStatement columns(db,
                                    "SELECT m.name, p.name FROM sqlite_master m, pragma_table_info(m.name) p "
                                    "WHERE m.type = 'table'");
        while (columns.Step())
            tables[std::string(columns.ColumnText(0))].push_back(std::string(columns.ColumnText(1)));
    }
    db.Exec("BEGIN");
    for (const auto& [table, columns] : tables) {
        // For a table with columns A and B and member 4712 this builds INSERT INTO T (A, B) SELECT
        // replace(A, '4711', '4712'), replace(B, '4711', '4712') FROM T WHERE A LIKE '%4711%' OR B
        // LIKE '%4711%'. One matching column is enough for the row to be copied.
        std::string names, values, naming;
        for (const std::string& column : columns) {
            const std::string sep = names.empty() ? "" : ", ";
            names += sep + column;
            values += sep + "replace(" + column + ", '4711', '" + member + "')";
            naming += (naming.empty() ? "" : " OR ") + column + " LIKE '%4711%'";
        }
        db.Exec("INSERT INTO " + table + " (" + names + ") SELECT " + values + " FROM " + table + " WHERE " +
                naming);
    }
    db.Exec("COMMIT");
}

// Takes lines with or without a carriage return, and an unfinished last line as well.
// ConversionLogLines is stricter because it is used to decide whether a run has ended.
std::vector<std::string> RavnportBaseFolder::BatchLines() const {
    std::vector<std::string> lines;
    std::ifstream in(BatchLog(), std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(kv::Cp1252ToUtf8(line));
    }
    return lines;
}

// Describes the base folder as text, so that two calls can be compared to see what a run changed.
// Files are listed with size and time of last write, which reveals a rewrite of equal length;
// folders are listed by path alone.
std::vector<std::string> RavnportBaseFolder::Snapshot() const {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(Base())) {
        std::string line = fs::relative(entry.path(), Base()).string();
        if (entry.is_regular_file())
            line += " " + std::to_string(entry.file_size()) + " " +
                    std::to_string(entry.last_write_time().time_since_epoch().count());
        files.push_back(line);
    }
    // The order of a directory iteration is unspecified, so two snapshots are comparable only when
    // sorted.
    std::sort(files.begin(), files.end());
    return files;
}

// Inserts the rows of a fixture file into a member's field database and the source database. It
// uses a layer of its own, so the catalogue generation and the connect strings set here do not
// affect the shared one.
void RavnportBaseFolder::Plant(const fs::path& fixture, const std::string& member, PlantedRows planted) const {
    const kv::TCatalogueGeneration gen4{kv::TSchemaGeneration::Gen4};
    std::vector<kv::TDemoRow> rows;
    std::string error;
    if (!kv::LoadDemoRows(fixture, gen4, rows, error))
        throw std::runtime_error(error);
    kv::TODBCLayer layer;
    layer.Catalogue = gen4;
    const fs::path markdb = PropertyMarkdb(member);
    const fs::path source = Source();
    // The name "markdb" leads to the member's own database, and any other name to the source. The
    // paths are captured by reference and therefore have to live as long as the connections are
    // opened.
    layer.GetODBCConnectString = [&](const std::string& dsn, const std::string&, const std::string&) {
        return std::optional<std::string>(kv::SQLiteConnectString(dsn == "markdb" ? markdb : source));
    };
    kv::ODBCdbCl field("markdb", "", "", layer);
    kv::ODBCdbCl wmt("wmt_fra", "", "", layer);
    for (kv::TDemoRow& row : rows) {
        // The first letter of the table name decides the database: M_ADMEJDDATA and
        // M_WMT_EJENDOMINFO go to the field database, a name not beginning with M to the source.
        const bool fieldRow = kv::ODBCTableNames[row.Table][0] == 'M';
        // With All nothing is skipped. With FieldDatabase the rows of the source are skipped, and
        // with the remaining choice those of the field database.
        if (planted != PlantedRows::All && fieldRow != (planted == PlantedRows::FieldDatabase))
            continue;
        kv::ODBCSTMT stmt(fieldRow ? field : wmt);
        stmt.SQLInsert(row.Table, row.Record.data());
        if (!stmt.Succeeded())
            throw std::runtime_error(std::string("kan ikke indsætte i ") + kv::ODBCTableNames[row.Table]);
    }
}

// The form reads the members when it is created, so this has to be called before the program
// starts. The empty second address line makes the address "Vejen 1, Byen" in KO_BEDRLEDER.
void RavnportBaseFolder::AddMember(const std::string& number, const std::string& name) const {
    Execute(MenuDatabase(),
            "INSERT INTO MENUDB_MEDLEM (MED_MEDLEMNUMMER, MED_NAVN, MED_ADRESSE1, MED_ADRESSE2, "
            "MED_ADRESSE3, MED_POSTNR, MED_TELEFONNR1) VALUES ('" +
                number + "', '" + name + "', 'Vejen 1', '', 'Byen', 7000, '75123456')");
}

// Rewrites the file with its blocks in opposite order and each block unchanged. Blocks with 100
// and 40 record bytes lie at 0 and 132 in a file of 204 bytes; afterwards the second lies at 0 and
// the first at 72.
void RavnportBaseFolder::ReverseBlocks(const fs::path& normFile) {
    const std::string bytes = Bytes(normFile);
    std::vector<std::string> blocks;
    for (size_t at = 0; at + 32 <= bytes.size();) {
        // A block is its 32-byte header and the record bytes it counts at offset 12.
        int32_t records = 0;
        std::memcpy(&records, bytes.data() + at + 12, sizeof records);
        blocks.push_back(bytes.substr(at, 32 + static_cast<size_t>(records)));
        at += blocks.back().size();
    }
    std::string reversed;
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block)
        reversed += *block;
    // Fewer than 32 bytes left over at the end belong to no block, so the sum comes out too short.
    // The test stands before the write, and such a file is left as it was.
    if (reversed.size() != bytes.size())
        throw std::runtime_error("not a norm file of whole blocks: " + normFile.string());
    std::ofstream(normFile, std::ios::binary | std::ios::trunc) << reversed;
}

// Opens existing files only, so a wrong path is an error and does not create a new empty database.
void RavnportBaseFolder::Execute(const fs::path& database, const std::string& sql) {
    kv::SqliteDatabase db(database, kv::SqliteOpenMode::ExistingOnly, 5000);
    db.Exec(sql);
}

// Returns the first column of the first row. "<ingen>" tells a query without rows from one that
// found an empty text.
std::string RavnportBaseFolder::Scalar(const fs::path& database, const std::string& sql) {
    kv::SqliteDatabase db(database, kv::SqliteOpenMode::ReadOnly, 5000);
    kv::SqliteStatement st(db, sql);
    return st.Step() ? std::string(st.ColumnText(0)) : "<ingen>";
}

// Reads without any conversion of line ends. A file that cannot be opened gives an empty string.
std::string RavnportBaseFolder::Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace kvtest
