// The converter tests' base folder and databases.
#include "maintenance/converters/converter_fixture_test_support.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "datalayer/odbc/connect_string.h"
#include "framework/core/suite_config.h"
#include "platform/registry.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"

namespace kv::upg::test {

void ConverterTest::SetEnv(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
}

void ConverterTest::SetUp() {
    fs::create_directories(root_ / "home");
    fs::create_directories(root_ / "base");
    fs::create_directories(root_ / "work");
    fs::create_directories(module_ / "data" / "konvert");
    SetEnv("HOME", (root_ / "home").string());
    SetEnv("KORVANE_REGISTRY_DIR", (root_ / "registry").string());
    ASSERT_TRUE(TRegistry(RegistryRoot::CurrentUser, SuiteRegistryKey)
                    .WriteString("BaseDirectory", (root_ / "base").string() + "/"));
    layer_.ShowODBCErrors = false;
    layer_.GetODBCConnectString = [this](const std::string& dsn, const std::string&,
                                         const std::string&) -> std::optional<std::string> {
        auto file = files_.find(dsn);
        if (file == files_.end())
            return std::nullopt;
        return SQLiteConnectString(file->second);
    };
    WriteConfig();
}

void ConverterTest::TearDown() {
    Disconnect();
    for (auto& [name, value] : saved_) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

void ConverterTest::WriteConfig(const std::map<std::string, std::string>& connectStrings) {
    std::string text = "[ARBEJD]\r\narbejddir=" + (root_ / "work").string() + "/\r\n[SETUP]\r\nflerbruger=N\r\n" +
                       "[MODULER]\r\nZuzi=" + module_.string() + "/\r\n[ODBCConnectStrings]\r\n";
    for (const char* dsn : {"m_norm", "markdb", "impexp"}) {
        auto given = connectStrings.find(dsn);
        text += std::string(dsn) + "=" + (given != connectStrings.end() ? given->second : SQLiteConnectString(File(dsn))) +
                "\r\n";
    }
    std::ofstream(root_ / "base" / "CONFIG.INI", std::ios::binary) << text;
}

void ConverterTest::MakeDatabase(const std::string& dsn, TSchemaGeneration gen, std::optional<int32_t> version) {
    fs::remove(File(dsn));
    kvtest::ChildResult made = kvtest::RunChild(
        KVSCHEMA_PROGRAM, {"create", dsn, File(dsn).string(), std::to_string(static_cast<int>(gen))});
    ASSERT_EQ(made.ExitCode, 0) << made.Err;
    files_[dsn] = File(dsn);
    if (version)
        Sql(dsn, "update M_ADMEJDDATA set AED_STRUKTUR_VERS = " + std::to_string(*version));
}

fs::path ConverterLibrary(int step) {
    return fs::path(KV_CONVERTER_DIR) / ("upg" + std::to_string(step) + ".so");
}

TUpgRun ConverterTest::Run(int step, int32_t dbType, const std::string& initials,
                           const std::vector<std::pair<std::string, std::string>>& env,
                           const std::vector<std::string>& extraArgs) {
    Disconnect();
    std::vector<std::pair<std::string, std::string>> childEnv{{"KORVANE_UPG_PAUSE_MS", "0"}};
    childEnv.insert(childEnv.end(), env.begin(), env.end());
    std::vector<std::string> args{"upg", ConverterLibrary(step).string(), "run", std::to_string(dbType), initials};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    TUpgRun run;
    run.Child = kvtest::RunChild(KVHOST_PROGRAM, args, childEnv);
    std::istringstream lines(run.Child.Out);
    for (std::string line; std::getline(lines, line);) {
        if (line == "KonverterStrukVers: 1")
            run.Ok = true;
        else if (line.rfind("GetLastError: ", 0) == 0)
            run.Code = std::stoi(line.substr(14));
    }
    // The text runs to the end: the driver's diagnostics hold line breaks.
    const size_t text = run.Child.Out.find("Fejltekst: ");
    if (text != std::string::npos) {
        run.Text = run.Child.Out.substr(text + 11);
        if (!run.Text.empty() && run.Text.back() == '\n')
            run.Text.pop_back();
    }
    return run;
}

ODBCdbCl& ConverterTest::Connect(const std::string& dsn, TSchemaGeneration gen) {
    layer_.Catalogue = TCatalogueGeneration{gen};
    auto& db = connections_[dsn];
    if (!db)
        db = std::make_unique<ODBCdbCl>(dsn, "", "", layer_);
    EXPECT_TRUE(db->Succeeded()) << dsn;
    return *db;
}

void ConverterTest::Disconnect() {
    connections_.clear();
}

void ConverterTest::Sql(const std::string& dsn, const std::string& sql) {
    SqliteDatabase db(File(dsn), SqliteOpenMode::ExistingOnly, 1000);
    db.Exec(sql);
}

std::vector<std::string> ConverterTest::Column(const std::string& dsn, const std::string& sql) {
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

TLayouts ConverterTest::Layouts(const std::string& dsn) {
    Disconnect();
    return LayoutsOf(File(dsn));
}

TLayouts ConverterTest::FreshLayouts(const std::string& kind, TSchemaGeneration gen) {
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
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void ConverterTest::ExpectLayouts(const TLayouts& before, const TLayouts& after, const TLayouts& fresh,
                                  const std::set<std::string>& touched,
                                  const std::set<std::string>& expectedDifferences) {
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
    std::set<std::string> names;
    for (const auto* l : {&before, &after, &fresh})
        for (const auto& [t, columns] : *l)
            names.insert(t);
    for (const std::string& t : names) {
        if (touched.count(t))
            continue;
        EXPECT_EQ(describe(after, t), describe(before, t)) << t << " is not the step's and must stay";
        if (!expectedDifferences.count(t)) {
            EXPECT_EQ(describe(after, t), describe(fresh, t)) << t << " differs from the new database";
        }
    }
    for (const std::string& t : expectedDifferences) {
        EXPECT_NE(describe(before, t), describe(fresh, t)) << t << " is listed as a difference but is none";
    }
}

} // namespace kv::upg::test
