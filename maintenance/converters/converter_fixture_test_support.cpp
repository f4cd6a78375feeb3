// The converter tests' base folder and databases.
#include "maintenance/converters/converter_fixture_test_support.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

#include "datalayer/buffers/init_record.h"
#include "datalayer/catalogue/database_kinds.h"
#include "datalayer/catalogue/table_records.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/dyn_sql.h"
#include "datalayer/odbc/sql_literal.h"
#include "framework/core/suite_config.h"
#include "platform/registry.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"

namespace kv::upg::test {

// Gives each converter test its own folder, registry, configuration and databases, on SQLite files
// or PostgreSQL schemas. SetUp prepares the surroundings, MakeDatabase adds old databases, Run
// starts a step in a child process, and the readers and ExpectLayouts examine the result.
// connectStrings_ ties these together: the layer, CONFIG.INI and the schema reader all look
// databases up there. Connections are cached per data source and closed before a child runs or
// layouts are read. Changed environment variables are saved with their old value, or as absent,
// and TearDown restores them.
void ConverterTest::SetEnv(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
}

// The temporary stream closes at the end of the statement, so a child started next can read the
// whole file. An existing file is replaced; the folder must already exist.
void WriteFile(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Settled when the tests are compiled: one build covers one kind of database.
bool ConverterTest::Postgres() {
#ifdef KV_UPG_TEST_POSTGRES
    return true;
#else
    return false;
#endif
}

void ConverterTest::SetUp() {
    if (Postgres()) {
        const char* server = std::getenv("KORVANE_PG_CONNECT");
        // An empty value counts as unset. The skip leaves SetUp before the environment is touched;
        // TearDown still runs, but finds no schemas and no saved variables.
        if (server == nullptr || *server == 0)
            GTEST_SKIP() << "KORVANE_PG_CONNECT is not set; start a server with "
                            "eval \"$(tools/pg_test_cluster.sh start)\"";
        server_ = server;
    }
    fs::create_directories(root_ / "home");
    fs::create_directories(root_ / "base");
    fs::create_directories(root_ / "work");
    fs::create_directories(module_ / "data" / "konvert");
    // Both variables must be set before the registry write below, so that BaseDirectory lands
    // under the test's root. Child processes inherit them.
    SetEnv("HOME", (root_ / "home").string());
    SetEnv("KORVANE_REGISTRY_DIR", (root_ / "registry").string());
    ASSERT_TRUE(TRegistry(RegistryRoot::CurrentUser, SuiteRegistryKey)
                    .WriteString("BaseDirectory", (root_ / "base").string() + "/"));
    layer_.ShowODBCErrors = false;
    // The lookup happens when a connection is opened, not here, so databases made later are found.
    // A data source that has not been made yet gives no connect string.
    layer_.GetODBCConnectString = [this](const std::string& dsn, const std::string&,
                                         const std::string&) -> std::optional<std::string> {
        auto connect = connectStrings_.find(dsn);
        if (connect == connectStrings_.end())
            return std::nullopt;
        return connect->second;
    };
    WriteConfig();
}

void ConverterTest::TearDown() {
    // Open connections may hold locks on the tables, and PostgreSQL would then make DROP SCHEMA
    // wait for them.
    Disconnect();
    if (!schemas_.empty()) {
        ODBCdbCl admin(ODBCdbCl::Unconnected{}, layer_);
        admin.DriverConnect(server_);
        ODBCSTMT stmt(admin);
        // CASCADE takes the tables along. The result is not checked, so one failed drop does not
        // keep the others from being tried.
        for (const std::string& schema : schemas_)
            stmt.SQLExecDirect("DROP SCHEMA " + schema + " CASCADE");
    }
    for (auto& [name, value] : saved_) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

void ConverterTest::WriteConfig(const std::map<std::string, std::string>& connectStrings) {
    std::string text = "[ARBEJD]\r\narbejddir=" + (root_ / "work").string() +
                       "/\r\n[SETUP]\r\nflerbruger=N\r\n" + "[MODULER]\r\nZuzi=" + module_.string() +
                       "/\r\n[ODBCConnectStrings]\r\n";
    // Each data source takes the first text found: the caller's, then that of a database already
    // made, then the SQLite file in the base folder, even when that file does not exist yet. A
    // caller's text is not remembered, so the next call without it writes the usual entry again.
    for (const char* dsn : {"m_norm", "markdb", "impexp"}) {
        auto given = connectStrings.find(dsn);
        std::string connect = SQLiteConnectString(File(dsn));
        if (given != connectStrings.end())
            connect = given->second;
        else if (connectStrings_.count(dsn))
            connect = connectStrings_.at(dsn);
        text += std::string(dsn) + "=" + connect + "\r\n";
    }
    std::ofstream(root_ / "base" / "CONFIG.INI", std::ios::binary) << text;
}

void ConverterTest::MakeSchema(const std::string& kind, TSchemaGeneration gen, const std::string& key) {
    // Static because each test gets a new fixture object. With the process number the names stay
    // apart between parallel runs too: process 4711 makes kv_upg4711_0, then kv_upg4711_1.
    static int counter = 0;
    const std::string schema = "kv_upg" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    {
        // The block closes this administrative connection before the schema's own connection is
        // opened.
        ODBCdbCl admin(ODBCdbCl::Unconnected{}, layer_);
        admin.DriverConnect(server_);
        ASSERT_TRUE(admin.Succeeded()) << "cannot reach the server of KORVANE_PG_CONNECT";
        ODBCSTMT stmt(admin);
        stmt.SQLExecDirect("CREATE SCHEMA " + schema);
        ASSERT_TRUE(stmt.Succeeded());
    }
    // Noted once the schema exists and before its tables are made, so TearDown also removes one
    // whose filling failed.
    schemas_.push_back(schema);
    // The search path lets table names without a schema resolve to this one. The schema name must
    // stay the last word, since SchemaLayouts cuts it off after the last space.
    connectStrings_[key] = server_ + ";ConnSettings=SET search_path TO " + schema;
    const TDatabaseKind* databaseKind = FindDatabaseKind(kind);
    ASSERT_NE(databaseKind, nullptr);
    // Connect also sets the layer's generation, which decides the layout that SQLCreateTable gives
    // each table.
    ODBCdbCl& db = Connect(key, gen);
    for (ODBCTableNo t : DatabaseTables(*databaseKind, gen)) {
        ODBCSTMT stmt(db);
        stmt.SQLCreateTable(t);
        ASSERT_TRUE(stmt.Succeeded()) << ODBCTableNames[t];
    }
    const auto rows = VersionRows(*databaseKind, gen);
    ASSERT_TRUE(rows.has_value());
    for (const TKindVersionRow* row : *rows) {
        const TTableLayout* layout = FindTableLayout(gen, row->Table);
        std::string columns, values;
        for (const TKindRowValue& v : row->Values) {
            // The catalogue holds the values as text, so the column type decides on quotes: Char
            // and Memo values become literals, others go in as they stand.
            bool text = false;
            for (const TColumnDesc& c : layout->Columns)
                if (std::string(c.Name) == v.Column)
                    text = c.Type == TColumnType::Char || c.Type == TColumnType::Memo;
            columns += (columns.empty() ? "" : ", ") + std::string(v.Column);
            values += (values.empty() ? "" : ", ") + (text ? SQLQuote(v.Value) : std::string(v.Value));
        }
        ODBCSTMT stmt(db);
        stmt.SQLExecDirect("insert into " + std::string(layout->Name) + " (" + columns + ") values (" +
                           values + ")");
        ASSERT_TRUE(stmt.Succeeded());
    }
    Disconnect();
}

void ConverterTest::MakeDatabase(const std::string& dsn, TSchemaGeneration gen,
                                 std::optional<int32_t> version) {
    if (Postgres()) {
        MakeSchema(dsn, gen, dsn);
        // CONFIG.INI still names the default SQLite file for this data source; the schema's
        // connect string is known only now.
        WriteConfig();
        if (version)
            Sql(dsn, "update M_ADMEJDDATA set AED_STRUKTUR_VERS = " + std::to_string(*version));
        return;
    }
    // Lets a test make the same data source again from nothing. Removing a file that does not
    // exist is no error.
    fs::remove(File(dsn));
    kvtest::ChildResult made = kvtest::RunChild(
        KVSCHEMA_PROGRAM, {"create", dsn, File(dsn).string(), std::to_string(static_cast<int>(gen))});
    ASSERT_EQ(made.ExitCode, 0) << made.Err;
    // Without this entry the layer's lookup would find nothing for the data source, and Connect
    // would fail.
    connectStrings_[dsn] = SQLiteConnectString(File(dsn));
    // Applies to each row of M_ADMEJDDATA, so a version can only be given for a database that has
    // this table.
    if (version)
        Sql(dsn, "update M_ADMEJDDATA set AED_STRUKTUR_VERS = " + std::to_string(*version));
}

fs::path ConverterLibrary(int step) {
    return fs::path(KV_CONVERTER_DIR) / ("upg" + std::to_string(step) + ".so");
}

TUpgRun ConverterTest::Run(int step, int32_t dbType, const std::string& initials,
                           const std::vector<std::pair<std::string, std::string>>& env,
                           const std::vector<std::string>& extraArgs) {
    // The child opens the same database, so the test's own connections must not keep it locked.
    // References from an earlier Connect are dead after this.
    Disconnect();
    std::vector<std::pair<std::string, std::string>> childEnv{{"KORVANE_UPG_PAUSE_MS", "0"}};
    childEnv.insert(childEnv.end(), env.begin(), env.end());
    std::vector<std::string> args{"upg", ConverterLibrary(step).string(), "run", std::to_string(dbType),
                                  initials};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    TUpgRun run;
    run.Child = kvtest::RunChild(KVHOST_PROGRAM, args, childEnv);
    std::istringstream lines(run.Child.Out);
    for (std::string line; std::getline(lines, line);) {
        // Only this exact line means success; another value, or a child that died early, leaves Ok
        // false.
        if (line == "KonverterStrukVers: 1")
            run.Ok = true;
        else if (line.rfind("GetLastError: ", 0) == 0)
            run.Code = std::stoi(line.substr(14));
    }
    // The text runs to the end: the driver's diagnostics hold line breaks.
    const size_t text = run.Child.Out.find("Fejltekst: ");
    if (text != std::string::npos) {
        // Skips the 11 characters of the label. Only the final line break is removed; those inside
        // the text stay.
        run.Text = run.Child.Out.substr(text + 11);
        if (!run.Text.empty() && run.Text.back() == '\n')
            run.Text.pop_back();
    }
    return run;
}

ODBCdbCl& ConverterTest::Connect(const std::string& dsn, TSchemaGeneration gen) {
    // The generation belongs to the layer, which all connections share, and the latest call
    // decides it. Finish the work with one generation's records before connecting with another.
    layer_.Catalogue = TCatalogueGeneration{gen};
    auto& db = connections_[dsn];
    // A second call for the same data source returns the cached connection, whatever generation it
    // was opened with. The reference is good until Disconnect.
    if (!db)
        db = std::make_unique<ODBCdbCl>(dsn, "", "", layer_);
    EXPECT_TRUE(db->Succeeded()) << dsn;
    return *db;
}

TRec_M_HUSDYRGDNHAEND ConverterTest::ManureEventRow(TSchemaGeneration gen, int32_t id, int32_t type,
                                                    int32_t year) {
    TRec_M_HUSDYRGDNHAEND event;
    // Fills the whole record, so it must come before the fields that are set one by one.
    InitRecord(TCatalogueGeneration{gen}, M_HUSDYRGDNHAEND, &event);
    event.GHN_ID = id;
    SetText(event.GHN_EJENDOM_ID, "12345678");
    event.GHN_HAENDTYPE = type;
    event.GHN_AAR = year;
    return event;
}

// The harvest year and property are fixed, so rows from several calls differ only in the three
// arguments. okoTilskud is cut to the width of its field.
void ConverterTest::SubFieldYear(const std::string& dsn, int32_t id, const std::string& okoTilskud,
                                 int32_t orgn2) {
    constexpr auto G1 = TSchemaGeneration::Gen1;
    gen1::TRec_M_DELMARKAAR row;
    InitRecord(TCatalogueGeneration{G1}, M_DELMARKAAR, &row);
    row.DMA_DELMARK_ID = id;
    row.DMA_HOSTAAR = 2002;
    SetText(row.DMA_EJENDOM_ID, "12345678");
    SetText(row.DMA_OKOTILSKUD, okoTilskud);
    SetText(row.DMA_ORGNINDBERET, "J");
    row.DMA_ORGN2 = orgn2;
    Insert(dsn, G1, M_DELMARKAAR, row);
}

// Destroys the connections but keeps their connect strings, so the next Connect opens a new one.
void ConverterTest::Disconnect() {
    connections_.clear();
}

void ConverterTest::Sql(const std::string& dsn, const std::string& sql) {
    if (Postgres()) {
        // The statement itself needs no records, but this call leaves the layer set to Gen6.
        ODBCSTMT stmt(Connect(dsn, TSchemaGeneration::Gen6));
        stmt.SQLExecDirect(sql);
        ASSERT_TRUE(stmt.Succeeded()) << sql;
        return;
    }
    // A missing file is an error here instead of becoming a new empty database.
    SqliteDatabase db(File(dsn), SqliteOpenMode::ExistingOnly, 1000);
    db.Exec(sql);
}

void ConverterTest::PlantEmptyRows(const std::string& dsn, const std::vector<TAddedColumn>& columns) {
    std::set<std::string> tables;
    for (const TAddedColumn& c : columns)
        if (tables.insert(c.Table).second)
            Sql(dsn, std::string("INSERT INTO ") + c.Table + " DEFAULT VALUES;");
}

void ConverterTest::ExpectDefaults(const std::string& dsn, const std::vector<TAddedColumn>& columns) {
    for (const TAddedColumn& c : columns)
        EXPECT_EQ(Column(dsn, std::string("select count(*) from ") + c.Table + " where " + c.Column + " = " +
                                  c.Default),
                  std::vector<std::string>{"1"})
            << c.Table << "." << c.Column << " = " << c.Default;
}

std::vector<std::string> ConverterTest::Column(const std::string& dsn, const std::string& sql) {
    if (Postgres()) {
        // Texts as the layer reads them (Windows-1252), numbers as text.
        char value[256] = {};
        std::vector<std::string> values;
        TDynSQL query("kolonne", Connect(dsn, TSchemaGeneration::Gen6));
        query.AddColumn("v", value, 'C', 255);
        // Wraps the selected expression in a cast so that one text buffer serves all types:
        // "select count(*) from T" becomes "select cast((count(*)) as varchar(255)) from T". The 7
        // is the length of "select ", so sql must start with that word and a single space, select
        // one column and write " from " in lower case.
        query.Execute("select cast((" + sql.substr(7, sql.find(" from ") - 7) + ") as varchar(255))" +
                      sql.substr(sql.find(" from ")));
        // Execute already delivers the first row, so it is stored before Fetch asks for the next.
        while (query.Succeeded()) {
            values.push_back(Cp1252ToUtf8(value));
            query.Fetch();
        }
        return values;
    }
    SqliteDatabase db(File(dsn), SqliteOpenMode::ExistingOnly, 1000);
    SqliteStatement stmt(db, sql);
    std::vector<std::string> values;
    while (stmt.Step())
        values.emplace_back(stmt.ColumnIsNull(0) ? "NULL" : std::string(stmt.ColumnText(0)));
    return values;
}

namespace {

TLayouts LayoutsOf(const fs::path& file) {
    SqliteDatabase db(file, SqliteOpenMode::ExistingOnly, 1000);
    std::vector<std::string> tables;
    {
        // The names are collected first and the list statement is finished before the tables are
        // examined one by one.
        SqliteStatement list(db, "select name from sqlite_master where type = 'table' order by name");
        while (list.Step())
            tables.emplace_back(list.ColumnText(0));
    }
    TLayouts layouts;
    for (const std::string& table : tables) {
        SqliteStatement info(db, "pragma table_info(" + table + ")");
        auto& columns = layouts[table];
        while (info.Step())
            columns.emplace_back(std::string(info.ColumnText(1)), std::string(info.ColumnText(2)));
    }
    return layouts;
}

} // namespace

TLayouts ConverterTest::SchemaLayouts(const std::string& key) {
    TLayouts layouts;
    const std::string& connect = connectStrings_.at(key);
    // A connect string ending in "SET search_path TO kv_upg4711_0" gives kv_upg4711_0.
    const std::string schema = connect.substr(connect.rfind(' ') + 1);
    {
        // PostgreSQL names have at most 63 bytes by default, which leaves room for the terminating
        // zero. The query writes into these buffers, so they are declared before it.
        char table[64] = {}, column[64] = {}, type[64] = {};
        int32_t width = 0;
        TDynSQL query("layouts", Connect(key, TSchemaGeneration::Gen6));
        query.AddColumn("t", table, 'C', 63);
        query.AddColumn("c", column, 'C', 63);
        query.AddColumn("d", type, 'C', 63);
        query.AddColumn("w", &width, 'I');
        // PostgreSQL stores unquoted names in lower case, while the tests list them in upper case.
        // Types without a length give width 0 and get no parentheses below. The ordinal position
        // matters because layouts are compared with their columns in order.
        query.Execute(
            "select upper(table_name), upper(column_name), data_type, coalesce(character_maximum_length, 0) "
            "from information_schema.columns where table_schema = '" +
            schema + "' order by table_name, ordinal_position");
        while (query.Succeeded()) {
            layouts[table].emplace_back(column, std::string(type) +
                                                    (width > 0 ? "(" + std::to_string(width) + ")" : ""));
            query.Fetch();
        }
    }
    // The query ended with the block above, so it does not outlive the connection closed here.
    Disconnect();
    return layouts;
}

TLayouts ConverterTest::Layouts(const std::string& dsn) {
    // Open connections are closed first, so the layout is read over a new one.
    Disconnect();
    if (Postgres())
        return SchemaLayouts(dsn);
    return LayoutsOf(File(dsn));
}

TLayouts ConverterTest::FreshLayouts(const std::string& kind, TSchemaGeneration gen) {
    if (Postgres()) {
        // The key differs from the data source names, so a fresh database never takes the place of
        // the one under test. It is made once for each kind and generation in a test and then
        // reused.
        const std::string key = "fresh_" + kind + std::to_string(static_cast<int>(gen));
        if (!connectStrings_.count(key))
            MakeSchema(kind, gen, key);
        return SchemaLayouts(key);
    }
    const fs::path file = root_ / ("fresh_" + kind + std::to_string(static_cast<int>(gen)) + ".mdb");
    if (!fs::exists(file)) {
        kvtest::ChildResult made = kvtest::RunChild(
            KVSCHEMA_PROGRAM, {"create", kind, file.string(), std::to_string(static_cast<int>(gen))});
        EXPECT_EQ(made.ExitCode, 0) << made.Err;
    }
    return LayoutsOf(file);
}

std::string ConverterTest::Bytes(const std::string& dsn) const {
    std::ifstream in(File(dsn), std::ios::binary);
    // The empty braces stand for the end-of-stream iterator. A file that cannot be opened gives an
    // empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void ConverterTest::ExpectLayouts(const TLayouts& before, const TLayouts& after, const TLayouts& fresh,
                                  const std::set<std::string>& touched,
                                  const std::set<std::string>& expectedDifferences) {
    // Turns a table into one line of text, such as "A INTEGER, B char(5), ", so a failure shows
    // both layouts in full and column order counts. An absent table becomes "(none)", which equals
    // another absent one and differs from any present one.
    auto describe = [](const TLayouts& l, const std::string& t) {
        std::string text;
        auto it = l.find(t);
        if (it == l.end())
            return std::string("(none)");
        for (const auto& [name, type] : it->second)
            text += name + " " + type + ", ";
        return text;
    };
    for (const std::string& t : touched) {
        EXPECT_EQ(describe(after, t), describe(fresh, t)) << t << " after the step";
    }
    // Names come from all three layouts, so a table that a step wrongly added or removed is
    // compared as well: it is "(none)" on one side and fails.
    std::set<std::string> names;
    for (const auto* l : {&before, &after, &fresh})
        for (const auto& [t, columns] : *l)
            names.insert(t);
    for (const std::string& t : names) {
        if (touched.count(t))
            continue;
        EXPECT_EQ(describe(after, t), describe(before, t)) << t << " is not the step's and must stay";
        // A listed table has only been checked against its old layout; the loop below checks that
        // it really differs from the new one.
        if (!expectedDifferences.count(t)) {
            EXPECT_EQ(describe(after, t), describe(fresh, t)) << t << " differs from the new database";
        }
    }
    // Keeps the list current: an entry whose old and new layouts agree fails, including tables the
    // step touched, since this loop does not skip them.
    for (const std::string& t : expectedDifferences) {
        EXPECT_NE(describe(before, t), describe(fresh, t)) << t << " is listed as a difference but is none";
    }
}

} // namespace kv::upg::test
