// The tidy-up's test base folder on the generation-6 demo set.
#include "maintenance/tidyup/tidy_fixture_test_support.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "datalayer/buffers/init_record.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_statement.h"
#include "platform/code_page.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"
#include "testing/child_process.h"
#include "testing/temp_folder.h"

namespace kv::test {

namespace {

const TCatalogueGeneration Gen6{TSchemaGeneration::Gen6};

// Written once per test program: the demo set takes a while.
const std::filesystem::path& DemoFolder() {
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

template <class Rec> Rec Fresh(ODBCTableNo table) {
    Rec rec;
    InitRecord(Gen6, table, &rec);
    return rec;
}

template <size_t N> void Member(char (&field)[N]) {
    SetText(field, "1234");
}

} // namespace

void TidyFixture::SetUp() {
    SuiteFolderTest::SetUp();
    PointRegistryAtBase();
    std::filesystem::create_directories(MemberFile().parent_path());
    std::filesystem::create_directories(WorkingFile().parent_path());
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
    layer.GetODBCConnectString = [file](const std::string&, const std::string&, const std::string&) {
        return std::optional<std::string>(SQLiteConnectString(file));
    };
    ODBCdbCl db("plant", "", "", layer);
    ASSERT_TRUE(db.Succeeded());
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

void TidyFixture::PlantOrphanCrops(int doublings) const {
    Plant(M_MARKAFGR, CropRow(100, 77, 2004));
    std::string copies = "create temp table copies as select * from M_MARKAFGR where MAF_ID = 100;";
    for (int doubling = 0; doubling < doublings; ++doubling)
        copies += " insert into copies select * from copies;";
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
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

gen6::TRec_M_MARKAFGR CropRow(int32_t id, int32_t subField, int32_t year) {
    auto r = Fresh<gen6::TRec_M_MARKAFGR>(M_MARKAFGR);
    r.MAF_ID = id;
    r.MAF_DELMARK_ID = subField;
    r.MAF_HOSTAAR = year;
    r.MAF_TERMIN = 1;
    Member(r.MAF_EJENDOM_ID);
    return r;
}

gen6::TRec_M_BEHANDLING TreatmentRow(int32_t id, int32_t crop, int32_t year) {
    auto r = Fresh<gen6::TRec_M_BEHANDLING>(M_BEHANDLING);
    r.BHD_ID = id;
    r.BHD_MARKAFGR_ID = crop;
    r.BHD_HOSTAAR = year;
    r.BHD_DATO = D(year, 5, 2);
    Member(r.BHD_EJENDOM_ID);
    return r;
}

gen6::TRec_M_MARKFORBRUGSPAKKE PackageRow(int32_t id, int32_t treatment, int32_t crop, int32_t year, int32_t type,
                                          int32_t sequence) {
    auto r = Fresh<gen6::TRec_M_MARKFORBRUGSPAKKE>(M_MARKFORBRUGSPAKKE);
    r.MFP_ID = id;
    r.MFP_BEHANDLING_ID = treatment;
    r.MFP_MARKAFGR_ID = crop;
    r.MFP_HOSTAAR = year;
    r.MFP_FORBRUGSTYPENR = type;
    r.MFP_LOBENR = sequence;
    Member(r.MFP_EJENDOM_ID);
    return r;
}

gen6::TRec_M_MARKFORBRUG ConsumptionRow(int32_t id, int32_t package, int32_t crop, int32_t year, int32_t sequence) {
    auto r = Fresh<gen6::TRec_M_MARKFORBRUG>(M_MARKFORBRUG);
    r.MFB_ID = id;
    r.MFB_FORBRUGSPAKKE_ID = package;
    r.MFB_MARKAFGR_ID = crop;
    r.MFB_HOSTAAR = year;
    r.MFB_LOBENR = sequence;
    Member(r.MFB_EJENDOM_ID);
    return r;
}

gen6::TRec_M_HUSDYRGDNHAEND ManureEventRow(int32_t id, int32_t type, int32_t year) {
    auto r = Fresh<gen6::TRec_M_HUSDYRGDNHAEND>(M_HUSDYRGDNHAEND);
    r.GHN_ID = id;
    r.GHN_HAENDTYPE = type;
    r.GHN_AAR = year;
    r.GHN_STARTDATO = D(year, 4, 1);
    r.GHN_SLUTDATO = D(year, 4, 30);
    Member(r.GHN_EJENDOM_ID);
    return r;
}

gen6::TRec_M_PROBLEM ProblemRow(int32_t package, int32_t crop, int32_t year) {
    auto r = Fresh<gen6::TRec_M_PROBLEM>(M_PROBLEM);
    SetText(r.PRB_PROBLEMTYPEREF, "    30  0LQV");
    r.PRB_FORBRUGSPAKKE_ID = package;
    r.PRB_MARKAFGR_ID = crop;
    r.PRB_HOSTAAR = year;
    Member(r.PRB_EJENDOM_ID);
    return r;
}

gen6::TRec_M_N_DELING NDistributionRow(int32_t crop, int32_t year, TDateRec day) {
    auto r = Fresh<gen6::TRec_M_N_DELING>(M_N_DELING);
    r.NDL_MARKAFGR_ID = crop;
    r.NDL_HOSTAAR = year;
    r.NDL_DATO = day;
    Member(r.NDL_EJENDOM_ID);
    return r;
}

gen6::TRec_M_AFGRREGISTRERING RegistrationRow(int32_t crop, int32_t year, TDateRec day) {
    auto r = Fresh<gen6::TRec_M_AFGRREGISTRERING>(M_AFGRREGISTRERING);
    r.ARG_MARKAFGR_ID = crop;
    r.ARG_HOSTAAR = year;
    r.ARG_REGDATO = day;
    Member(r.ARG_EJENDOM_ID);
    return r;
}

TDateRec D(int year, int month, int day) {
    return {static_cast<int16_t>(year), static_cast<uint16_t>(month), static_cast<uint16_t>(day)};
}

void SetText(char* field, size_t size, const std::string& utf8) {
    const std::string bytes = Utf8ToCp1252(utf8);
    std::memset(field, 0, size);
    std::memcpy(field, bytes.data(), std::min(bytes.size(), size - 1));
}

} // namespace kv::test
