// The tidy-up's test base folder on the generation-6 demo set.
#include "maintenance/tidyup/tidy_fixture_test_support.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_statement.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"
#include "testing/child_process.h"
#include "testing/temp_folder.h"

namespace kv::test {

namespace {

// Gives each test a member database to change and the means to look at it afterwards. SetUp copies
// the demo set's database to the member's place and writes a CONFIG.INI whose data source is the
// working file; that file's folder is made, the file itself is not. Plant, PlantOrphanCrops and
// Execute then change the member's file, and Rows and Bytes read the results back.
const TCatalogueGeneration Gen6{TSchemaGeneration::Gen6};

// Written once per test program: the demo set takes a while.
const std::filesystem::path& DemoFolder() {
    // The static keeps the folder until the program ends. EXPECT is used because ASSERT returns
    // without a value, which a lambda with a result cannot do; after a failed run the copy in
    // SetUp is what stops the test.
    static const std::unique_ptr<kvtest::TempFolder> folder = [] {
        auto made = std::make_unique<kvtest::TempFolder>("kv_tidy_demo_");
        const kvtest::ChildResult run =
            kvtest::RunChild(KV_KVNORMDEMO, {"--generation", "6", (made->Path() / "demo").string()});
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        return made;
    }();
    static const std::filesystem::path demo = folder->Path() / "demo";
    return demo;
}

} // namespace

void TidyFixture::SetUp() {
    SuiteFolderTest::SetUp();
    PointRegistryAtBase();
    std::filesystem::create_directories(MemberFile().parent_path());
    std::filesystem::create_directories(WorkingFile().parent_path());
    // Tests write to this copy, so the demo folder they share stays as it was made.
    ASSERT_TRUE(std::filesystem::copy_file(DemoFolder() / "markdb.mdb", MemberFile()));
    WriteConfig();
}

void TidyFixture::WriteConfig(const std::string& markdbConnectString) {
    const std::string markdb =
        markdbConnectString.empty() ? SQLiteConnectString(WorkingFile()) : markdbConnectString;
    WriteFile("CONFIG.INI", "[EJENDOM]\nejendomdir=" + BaseText() + "ejendom\n[ARBEJD]\narbejddir=" +
                                BaseText() + "arbejd\n[ODBCConnectStrings]\nmarkdb=" + markdb + "\n");
    SetUpSuiteConfig(Program("Mendkit"));
}

void TidyFixture::Plant(ODBCTableNo table, const void* rec) const {
    TODBCLayer layer;
    const std::filesystem::path file = MemberFile();
    // Answers the member's file whatever is asked for, so the name "plant" needs no entry in
    // CONFIG.INI.
    layer.GetODBCConnectString = [file](const std::string&, const std::string&, const std::string&) {
        return std::optional<std::string>(SQLiteConnectString(file));
    };
    ODBCdbCl db("plant", "", "", layer);
    ASSERT_TRUE(db.Succeeded());
    // rec must hold at least RecordSize bytes for this table; the insert works on a copy, so the
    // caller's record stays untouched.
    std::vector<uint8_t> work(static_cast<size_t>(Gen6.RecordSize(table)));
    std::memcpy(work.data(), rec, work.size());
    ODBCSTMT stmt(db);
    stmt.SQLInsert(table, work.data());
    ASSERT_TRUE(stmt.Succeeded()) << ODBCTableNames[table];
}

void TidyFixture::Execute(const std::string& sql) const {
    SqliteDatabase db(MemberFile(), SqliteOpenMode::ExistingOnly, 1000);
    db.Exec(sql);
}

// With 3 doublings the one crop becomes 2, 4, then 8 copies with rowids 1 to 8, hence ids 101 to
// 108.
void TidyFixture::PlantOrphanCrops(int doublings) const {
    Plant(M_MARKAFGR, CropRow(100, 77, 2004));
    std::string copies = "create temp table copies as select * from M_MARKAFGR where MAF_ID = 100;";
    for (int doubling = 0; doubling < doublings; ++doubling)
        copies += " insert into copies select * from copies;";
    // It must all go through one Execute, since a temp table lives only as long as its connection.
    Execute(copies + " update copies set MAF_ID = 100 + rowid; delete from M_MARKAFGR where MAF_ID = 100; "
                     "insert into M_MARKAFGR select * from copies");
}

std::vector<std::string> TidyFixture::Rows(const std::string& sql) const {
    SqliteDatabase db(MemberFile(), SqliteOpenMode::ReadOnly, 1000);
    SqliteStatement stmt(db, sql);
    std::vector<std::string> rows;
    while (stmt.Step()) {
        std::string row;
        for (int c = 0; c < stmt.ColumnCount(); ++c)
            row += (c == 0 ? "" : "|") + std::string(stmt.ColumnText(c));
        rows.push_back(row);
    }
    return rows;
}

std::string TidyFixture::Bytes(const std::filesystem::path& file) {
    // Binary mode keeps line ends untranslated; a file that cannot be opened gives an empty
    // string.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace kv::test
