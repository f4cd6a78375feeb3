// Hubcall.so opened as its callers open it, on a menu database kvschema makes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "datalayer/buffers/bin_file.h"
#include "datalayer/buffers/ram_table.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/odbc/connect_string.h"
#include "framework/core/suite_config.h"
#include "menudb/hubcall/hubcall_abi.h"
#include "platform/dynamic_library.h"
#include "platform/registry.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"
#include "testing/child_process.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// A short string of Windows-1252 bytes.
struct Short {
    // The text may be at most 255 bytes, as the copy does not check its length. The rest of the
    // array is zero, so a test can also look at bytes past the text.
    explicit Short(const std::string& cp1252 = "") {
        bytes[0] = static_cast<unsigned char>(cp1252.size());
        std::copy(cp1252.begin(), cp1252.end(), bytes + 1);
    }
    std::string Text() const { return std::string(reinterpret_cast<const char*>(bytes + 1), bytes[0]); }
    unsigned char bytes[256] = {};
};

// The fixture gives each test its own folder with registry, configuration and database. The
// library is opened only at the first Bind, so a test may change the configuration before that.
class HubcallTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_ / "home");
        fs::create_directories(root_ / "base");
        fs::create_directories(work_);
        SetEnv("HOME", (root_ / "home").string());
        SetEnv("KORVANE_REGISTRY_DIR", (root_ / "registry").string());
        ASSERT_TRUE(TRegistry(RegistryRoot::CurrentUser, SuiteRegistryKey)
                        .WriteString("BaseDirectory", (root_ / "base").string() + "/"));
        // The default is a multi-user installation; the test of a single-user one writes the file
        // again before it binds.
        WriteConfig("J");
        // The tables come from the schema program, run as a child process, which also leaves the
        // version row 2 that the version tests expect.
        kvtest::ChildResult made =
            kvtest::RunChild(KVSCHEMA_PROGRAM, {"create", "menudb", database_.string()});
        ASSERT_EQ(made.ExitCode, 0) << made.Err;
        // The two members differ in every field, so a filter on any one of them tells them apart;
        // 1002 has an empty MED_SE_NUMMER.
        Sql("insert into MENUDB_MEDLEM (MED_MEDLEMNUMMER, MED_NAVN, MED_SE_NUMMER, MED_KREDS_NR, "
            "MED_PLAN_NR) "
            "values ('1001', 'Søren', '11223344', '12', 7), ('1002', 'Åse', '', '0', 8)");
    }

    void TearDown() override {
        // The library is unloaded before the environment it ran under is put back.
        library_.reset();
        for (auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

    void SetEnv(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    void WriteConfig(const std::string& flerbruger, bool withMenudb = true) {
        std::string text = "[ARBEJD]\r\narbejddir=" + work_.string() +
                           "/\r\n[SETUP]\r\nflerbruger=" + flerbruger + "\r\nsidstbruger=ABC\r\n";
        // Without this section the library finds no connect string, which is how a test gets the
        // error for a missing database.
        if (withMenudb)
            text += "[ODBCConnectStrings]\r\nmenudb=" + SQLiteConnectString(database_) + "\r\n";
        std::ofstream(root_ / "base" / "CONFIG.INI", std::ios::binary) << text;
    }

    // Each statement has its own connection, closed on return, so the test holds nothing open
    // while the library works. ExistingOnly makes a wrong path fail and not create an empty
    // database.
    void Sql(const std::string& sql) {
        SqliteDatabase db(database_, SqliteOpenMode::ExistingOnly, 1000);
        db.Exec(sql);
    }

    std::vector<std::string> Column(const std::string& sql) {
        SqliteDatabase db(database_, SqliteOpenMode::ExistingOnly, 1000);
        SqliteStatement stmt(db, sql);
        std::vector<std::string> values;
        // NULL is given as a word, so that it can be told from an empty text.
        while (stmt.Step())
            values.emplace_back(stmt.ColumnIsNull(0) ? "NULL" : std::string(stmt.ColumnText(0)));
        return values;
    }

    // Opened after the configuration is written: the lock log is decided at load.
    template <class F> F Bind(const char* name) {
        // One library serves the whole test, so several functions bound in a test share its cached
        // connection and its setup.
        if (!library_) {
            std::string error;
            library_ = TDynamicLibrary::Open(HUBCALL_LIBRARY, error);
            EXPECT_TRUE(library_) << error;
        }
        F f = library_->Bind<F>(name);
        EXPECT_NE(f, nullptr) << name;
        return f;
    }

    // The paths below are built from one another in the order of declaration: root_ needs temp_,
    // and work_ and database_ need root_.
    kvtest::TempFolder temp_{"kv_hubcall_"};
    const fs::path root_ = temp_.Path();
    const fs::path work_ = root_ / "work";
    const fs::path database_ = root_ / "base" / "menudb.mdb";
    std::unique_ptr<TDynamicLibrary> library_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

using VersionFn = decltype(&MenudbVersion);
using LaesFn = decltype(&LaesMedlemsData);
using SaetFn = decltype(&SaetMedlemsData);
using HentFn = decltype(&HentMedlemsData);
using AdgangFn = decltype(&HentAdgang);
using LaasFn = decltype(&SaetLaas);
using MenuLaasFn = decltype(&SaetMenuLaas);

TEST_F(HubcallTest, MenudbVersionIsTheHighestRowAndMinusOneWithoutTheTable) {
    auto version = Bind<VersionFn>("MenudbVersion");
    // The library must also offer functions of the framework that the header does not declare;
    // FrigivMenudb is its own.
    for (const char* frameworkExport :
         {"DLLSetMLR", "DLLIsIdentifier", "DLLUpdateCommandPool", "FrigivMenudb"})
        EXPECT_NE(library_->Symbol(frameworkExport), nullptr) << frameworkExport;
    // The old text has to disappear, which shows that a successful call clears the buffer.
    Short err("old");
    int32_t v = 0;
    EXPECT_EQ(version(&v, err.bytes, 255), -1);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(err.Text(), "");
    Sql("insert into MENUDB_VERSION values (3)");
    EXPECT_EQ(version(&v, err.bytes, 255), -1);
    EXPECT_EQ(v, 3);
    // A missing table is no error: the result is still -1 for success, and only the version
    // becomes -1.
    Sql("drop table MENUDB_VERSION");
    EXPECT_EQ(version(&v, err.bytes, 255), -1);
    EXPECT_EQ(v, -1);
}

TEST_F(HubcallTest, MemberFieldsAreWrittenAndReadBack) {
    auto saet = Bind<SaetFn>("SaetMedlemsData");
    auto laes = Bind<LaesFn>("LaesMedlemsData");
    Short err, se, kreds, plan, okon;
    // The first text has 14 characters, three letters, a hyphen and ten digits, which is more than
    // the field holds.
    EXPECT_EQ(saet(Short("1002").bytes, Short("\xe6\xf8\xe5-1234567890").bytes, Short("5").bytes,
                   Short("").bytes, Short("4711").bytes, err.bytes, 255),
              -1)
        << err.Text();
    EXPECT_EQ(laes(Short("1002").bytes, se.bytes, 255, kreds.bytes, 255, plan.bytes, 255, okon.bytes, 255,
                   err.bytes, 255),
              -1)
        << err.Text();
    // Ten characters have been kept: the three letters, the hyphen and 123456.
    EXPECT_EQ(se.Text(), "\xe6\xf8\xe5-123456");
    EXPECT_EQ(kreds.Text(), "5");
    // The empty plan number was stored as the missing value, and the name, which is not among the
    // parameters, is unchanged.
    EXPECT_EQ(plan.Text(), "-2147483647");
    EXPECT_EQ(okon.Text(), "4711");
    EXPECT_EQ(
        Column("select MED_NAVN || '|' || MED_PLAN_NR from MENUDB_MEDLEM where MED_MEDLEMNUMMER = '1002'"),
        std::vector<std::string>{"Åse|-2147483647"});

    Short cut;
    // With a capacity of 3, "11223344" comes back as its first three characters, and the call
    // still succeeds.
    EXPECT_EQ(laes(Short("1001").bytes, cut.bytes, 3, kreds.bytes, 255, plan.bytes, 255, okon.bytes, 255,
                   err.bytes, 255),
              -1);
    EXPECT_EQ(cut.Text(), "112");
    EXPECT_EQ(plan.Text(), "7");

    // A buffer of no capacity still has its length byte: it says empty, never what was there, and
    // nothing is written past it.
    for (const char* member : {"1001", "9999"}) {
        // "stale" shows both halves of the rule: the length byte must become 0 while the 's' after
        // it stays.
        Short none("stale"), errNone("stale");
        laes(Short(member).bytes, none.bytes, 0, kreds.bytes, 255, plan.bytes, 255, okon.bytes, 255,
             errNone.bytes, 0);
        EXPECT_EQ(errNone.bytes[0], 0) << member;
        EXPECT_EQ(errNone.bytes[1], 's') << member;
        if (std::string(member) == "1001") { // a member's fields go out only when it is found
            EXPECT_EQ(none.bytes[0], 0);
            EXPECT_EQ(none.bytes[1], 's');
        }
    }

    EXPECT_EQ(laes(Short("9999").bytes, se.bytes, 255, kreds.bytes, 255, plan.bytes, 255, okon.bytes, 255,
                   err.bytes, 255),
              1900005);
    EXPECT_EQ(err.Text(), "Medlem 9999 ikke fundet");
    // The quotes must stay inside the literal. Were they read as SQL, the condition would match
    // every member and the update would reach a real row.
    EXPECT_EQ(saet(Short("9' or '1'='1").bytes, Short("x").bytes, Short("x").bytes, Short("1").bytes,
                   Short("x").bytes, err.bytes, 255),
              1900005);
    EXPECT_EQ(Column("select count(*) from MENUDB_MEDLEM where MED_SE_NUMMER = 'x'"),
              std::vector<std::string>{"0"});
}

TEST_F(HubcallTest, HentMedlemsDataWritesOneBlockOfEveryMatchingMember) {
    auto hent = Bind<HentFn>("HentMedlemsData");
    Short any("*"), err, file;
    // -5 is a count the call cannot give, so the check below proves that it was written.
    int32_t count = -5;
    ASSERT_EQ(
        hent(any.bytes, any.bytes, any.bytes, any.bytes, any.bytes, file.bytes, 255, &count, err.bytes, 255),
        -1)
        << err.Text();
    EXPECT_EQ(count, 2);
    const fs::path bin = work_ / "Menu" / "medlemif.bin";
    EXPECT_EQ(file.Text(), bin.string());
    TBinFile binFile(bin.string());
    binFile.OpenRead();
    // The record size and the table name must agree with what HentMedlemsData gives its own
    // buffer, or the file cannot be read back as the same table.
    TRAMTable table(384, RAMTableModeDatabase, "menu", 100);
    table.LoadFromBinFile(binFile);
    binFile.CloseRead();
    ASSERT_EQ(table.RecCount(), 2);
    std::vector<std::string> members;
    // Records are numbered from 1. The member number is the first field of the record and
    // zero-terminated, so the record's address can be read as its text.
    for (int i = 1; i <= 2; ++i)
        members.emplace_back(static_cast<const char*>(table.GetRecPtr(i)));
    // The select has no order, so the members are sorted before they are compared.
    std::sort(members.begin(), members.end());
    EXPECT_EQ(members, (std::vector<std::string>{"1001", "1002"}));

    count = -5;
    // 12 belongs to member 1001 and 8 to member 1002, so the two terms joined by "and" match
    // nobody. The call succeeds and removes the file that the first call left.
    EXPECT_EQ(hent(any.bytes, any.bytes, Short("12").bytes, Short("8").bytes, any.bytes, file.bytes, 255,
                   &count, err.bytes, 255),
              -1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(file.Text(), bin.string());
    EXPECT_FALSE(fs::exists(bin)) << "no rows, no file";

    // Ten characters cannot hold the path, so the call is refused with 0, before the database is
    // opened, and no name is given in part.
    Short shortName("stale text");
    EXPECT_EQ(hent(any.bytes, any.bytes, any.bytes, any.bytes, any.bytes, shortName.bytes, 10, &count,
                   err.bytes, 255),
              0);
    EXPECT_EQ(err.Text(), "Filnavnsbufferen er for kort til " + bin.string());
    EXPECT_EQ(shortName.bytes[0], 0) << "the refused buffer holds an empty text, not what was there";
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(fs::exists(bin));
}

TEST_F(HubcallTest, LocksFollowTheRegisterInAMultiUserInstallation) {
    auto saet = Bind<LaasFn>("SaetLaas");
    auto slet = Bind<LaasFn>("SletLaas");
    Short err;
    // 12 lies outside the module range, so the call is refused before the database is opened.
    EXPECT_EQ(saet(12, Short("1234").bytes, err.bytes, 255), 1900004);
    EXPECT_EQ(err.Text(), "Ulovligt fagnummer ");

    // XYZ holds property 1234 as a whole: the module is the missing value, -2147483647.
    Sql("insert into MENUDB_ADGANG values (-2147483647, 'E', '1234', 'XYZ', 'Aktiv', '2026-01-01 10:00:00')");
    EXPECT_EQ(saet(MissingInt, Short("1234").bytes, err.bytes, 255), 1900002);
    // The message comes out in Windows-1252, where "å" is the single byte E5.
    EXPECT_EQ(err.Text(), "Kunne ikke l\xe5se adgang for ejendom 1234");
    EXPECT_EQ(saet(MissingInt, Short("5678").bytes, err.bytes, 255), -1) << err.Text();
    EXPECT_EQ(
        Column(
            "select ADG_ID || '|' || ADG_BRUGER || '|' || ADG_TYPE from MENUDB_ADGANG where ADG_ID = '5678'"),
        std::vector<std::string>{"5678|ABC|Aktiv"});
    EXPECT_EQ(slet(MissingInt, Short("5678").bytes, err.bytes, 255), -1) << err.Text();
    // The one row left is that of XYZ, which the user's release must not touch.
    EXPECT_EQ(Column("select count(*) from MENUDB_ADGANG"), std::vector<std::string>{"1"});

    auto saetMenu = Bind<MenuLaasFn>("SaetMenuLaas");
    auto sletMenu = Bind<MenuLaasFn>("SletMenuLaas");
    EXPECT_EQ(saetMenu(err.bytes, 255), -1) << err.Text();
    // The menu lock is stored under module -2 and with 'D', where the other locks have 'E'.
    EXPECT_EQ(Column("select count(*) from MENUDB_ADGANG where ADG_FAG = -2 and ADG_EMNE = 'D'"),
              std::vector<std::string>{"1"});
    EXPECT_EQ(sletMenu(err.bytes, 255), -1) << err.Text();
    EXPECT_EQ(Column("select count(*) from MENUDB_ADGANG"), std::vector<std::string>{"1"});
    // Releasing every lock of a user who holds none.
    EXPECT_EQ(slet(MissingInt, Short("").bytes, err.bytes, 255), -1) << err.Text();
}

TEST_F(HubcallTest, ASingleUserInstallationWritesNoLockRows) {
    // The configuration has to be rewritten before the first Bind opens the library.
    WriteConfig("N");
    auto saet = Bind<LaasFn>("SaetLaas");
    Short err;
    // The lock is granted without a trace: the result is success, and the table stays empty.
    EXPECT_EQ(saet(MissingInt, Short("1234").bytes, err.bytes, 255), -1) << err.Text();
    EXPECT_EQ(Column("select count(*) from MENUDB_ADGANG"), std::vector<std::string>{"0"});
}

TEST_F(HubcallTest, AnIllegalModuleTouchesNoDatabase) {
    WriteConfig("J", false);
    auto saet = Bind<LaasFn>("SaetLaas");
    auto version = Bind<VersionFn>("MenudbVersion");
    Short err;
    // With no connect string, 1900004 shows that the module is checked first; had the connection
    // come first, the answer would be 1900001 as for the version below.
    EXPECT_EQ(saet(12, Short("1").bytes, err.bytes, 255), 1900004);
    int32_t v = 0;
    EXPECT_EQ(version(&v, err.bytes, 255), 1900001);
    EXPECT_EQ(err.Text(), "Ingen adgang til menudatabase");
    // A failed call still writes the version, as -1.
    EXPECT_EQ(v, -1);
}

TEST_F(HubcallTest, HentAdgangFiltersByTimeWithFourDigitYears) {
    // The two rows differ only in the century, so a year cut to two digits would make them the
    // same.
    Sql("insert into MENUDB_ADGANG values (3, 'E', '1234', 'XYZ', 'Aktiv', '2031-01-02 08:00:00'),"
        "(3, 'E', '1234', 'XYZ', 'Aktiv', '1931-01-02 08:00:00')");
    auto hent = Bind<AdgangFn>("HentAdgang");
    Short any("*"), err, file;
    const TTimeStampRec from{2030, 12, 31, 0, 0, 0, 0};
    int32_t count = 0;
    // The upper limit is the missing timestamp, which leaves that end open, so only the lower
    // limit of 31 December 2030 decides.
    ASSERT_EQ(hent(3, any.bytes, Short("1234").bytes, any.bytes, &from, &MissingTimestamp, file.bytes, 255,
                   &count, err.bytes, 255),
              -1)
        << err.Text();
    EXPECT_EQ(count, 1);
    TBinFile binFile(file.Text());
    binFile.OpenRead();
    // 56 is the size of one lock record; the timestamp read below starts at byte 40 of it.
    TRAMTable table(56, RAMTableModeDatabase, "adgang", 100);
    table.LoadFromBinFile(binFile);
    binFile.CloseRead();
    ASSERT_EQ(table.RecCount(), 1);
    EXPECT_EQ(reinterpret_cast<const TTimeStampRec*>(static_cast<const char*>(table.GetRecPtr(1)) + 40)->year,
              2031);
}

TEST_F(HubcallTest, KvhostPrintsResultOutValuesAndErrorTextByLines) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string out;
    };
    // The exit code is 0 when the result is -1 and 1 for an error code. "-" stands for a missing
    // module or time. The order matters: SaetLaas on property 1 leaves the one row that HentAdgang
    // then counts.
    const Case cases[] = {
        {{"MenudbVersion"}, 0, "Result: -1\nVersion: 2\nErrMsg: \n"},
        {{"LaesMedlemsData", "1001"},
         0,
         "Result: -1\nSeNr: 11223344\nKredsNr: 12\nPlanNr: 7\nOkonNr: \nErrMsg: \n"},
        {{"LaesMedlemsData", "9999"},
         1,
         "Result: 1900005\nSeNr: \nKredsNr: \nPlanNr: \nOkonNr: \nErrMsg: Medlem 9999 ikke fundet\n"},
        {{"SaetLaas", "12", "1"}, 1, "Result: 1900004\nErrMsg: Ulovligt fagnummer \n"},
        {{"SaetLaas", "-", "1"}, 0, "Result: -1\nErrMsg: \n"},
        {{"HentAdgang", "-", "*", "1", "*", "2000-01-01 00:00:00", "-"},
         0,
         "Result: -1\nFileName: " + (work_ / "Menu" / "adgangif.bin").string() + "\nCount: 1\nErrMsg: \n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"hubcall", HUBCALL_LIBRARY};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        // Every case runs in a process of its own, so only the database carries anything from one
        // case to the next.
        kvtest::ChildResult run = kvtest::RunChild(KVHOST_PROGRAM, arguments);
        EXPECT_EQ(run.ExitCode, c.exitCode) << c.arguments[0] << run.Err;
        EXPECT_EQ(run.Out, c.out);
    }
    // "x" is neither a number nor "-", so the program answers with its usage text on the error
    // stream and exit code 2.
    kvtest::ChildResult bad =
        kvtest::RunChild(KVHOST_PROGRAM, {"hubcall", HUBCALL_LIBRARY, "SaetLaas", "x", "1"});
    EXPECT_EQ(bad.ExitCode, 2);
    EXPECT_NE(bad.Err.find("Brug: kvhost hubcall"), std::string::npos);
}

std::string TodaysLogName() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char name[64];
    // tm counts years from 1900 and months from 0, hence the two additions: 5 March 2031 gives
    // menulog_2031_03_05.csv.
    std::snprintf(name, sizeof name, "menulog_%.4d_%.2d_%.2d.csv", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return name;
}

TEST_F(HubcallTest, WithMenulogIniTheFirstCallStartsTheDaysLockLog) {
    // The file is empty; that it exists is enough to turn the log on.
    std::ofstream(root_ / "base" / "menulog.ini") << "";
    Short err;
    int32_t v = 0;
    // Reading the version takes no lock, so the header must come from the setup of the first call.
    EXPECT_EQ(Bind<VersionFn>("MenudbVersion")(&v, err.bytes, 255), -1);
    const fs::path log = root_ / "base" / TodaysLogName();
    std::ifstream in(log, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only the first line is compared, its line end included. If the text had no line end, npos +
    // 1 would be 0 and the comparison would fail against an empty text.
    EXPECT_EQ(text.substr(0, text.find('\n') + 1),
              "ADG_FAG;ADG_EMNE;ADG_ID;ADG_BRUGER;ADG_TYPE;ADG_OPTID;paramstr(0)\r\n");
}

TEST_F(HubcallTest, WithoutMenulogIniThereIsNoLockLog) {
    Short err;
    int32_t v = 0;
    EXPECT_EQ(Bind<VersionFn>("MenudbVersion")(&v, err.bytes, 255), -1);
    // The call itself succeeds as before; only the log file is absent.
    EXPECT_FALSE(fs::exists(root_ / "base" / TodaysLogName()));
}

} // namespace
} // namespace kv
