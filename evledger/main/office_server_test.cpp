// The office set-up as the README gives it, on the test cluster: a base folder from kvdemobase,
// its menu database moved onto the server with kvschema, the password in ~/.pgpass alone, and
// the real menu program starting the real EvLedger on it.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "datalayer/general/crc32_seal.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/dyn_sql.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_statement.h"
#include "platform/ini_file.h"
#include "platform/ipc/child_process.h"
#include "platform/ipc/ipc_folder.h"
#include "testing/child_process.h"
#include "testing/environment_overrides.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

constexpr int Limit = 60000;

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

class OfficeOnAServer : public ::testing::Test {
protected:
    void SetUp() override {
        admin_ = Env("KORVANE_PG_CONNECT");
        if (admin_.empty())
            GTEST_SKIP() << "KORVANE_PG_CONNECT is not set; start a server with "
                            "eval \"$(tools/pg_test_cluster.sh start)\"";
        environment_.Set("QT_QPA_PLATFORM", "offscreen");
        ASSERT_NO_FATAL_FAILURE(UseAdviser("home"));
        MessageHooks().error = [this](const std::string& text) { boxes_ += text + "\n"; };
        schema_ = "kv_office" + std::to_string(::getpid());
        Admin("CREATE SCHEMA " + schema_);
        connect_ = "DRIVER=PostgreSQL Unicode;Server=" + Env("KORVANE_PG_HOST") + ";Port=" + Env("KORVANE_PG_PORT") +
                   ";Database=" + Env("KORVANE_PG_DATABASE") + ";Uid=" + Env("KORVANE_PG_USER") +
                   ";ConnSettings=SET search_path TO " + schema_;
    }

    void TearDown() override {
        for (ipc::ChildProcess* menu : {menu_.get(), secondMenu_.get()})
            if (menu != nullptr && menu->Running()) {
                menu->Kill(SIGKILL);
                menu->WaitForExit(Limit);
            }
        for (int pid : {evledger_, secondEvledger_})
            if (pid > 0)
                ::kill(pid, SIGKILL);
        check_.reset();
        if (!schema_.empty())
            Admin("DROP SCHEMA " + schema_ + " CASCADE");
        ResetMessageHooks();
    }

    // The programs started from here on run on the machine of the adviser whose home this is: the
    // home with its ~/.pgpass (the server knows the adviser by it alone: no password in any
    // connect string) and its registry naming the shared base folder, a runtime folder and a
    // batch log of its own.
    void UseAdviser(const std::string& home) {
        const fs::path folder = root_ / home;
        const fs::path run = root_ / ("run-" + home);
        fs::create_directories(folder / ".config" / "QV");
        fs::create_directories(run);
        fs::permissions(run, fs::perms::owner_all, fs::perm_options::replace);
        environment_.Set("HOME", folder.string());
        environment_.Set("XDG_CONFIG_HOME", (folder / ".config").string());
        environment_.Set("KORVANE_REGISTRY_DIR", "");
        environment_.Set("XDG_RUNTIME_DIR", run.string());
        environment_.Set("KORVANE_BATCH_LOG", (root_ / (home + ".log")).string());
        const fs::path pgpass = folder / ".pgpass";
        std::ofstream(pgpass) << Env("KORVANE_PG_HOST") << ':' << Env("KORVANE_PG_PORT") << ':'
                              << Env("KORVANE_PG_DATABASE") << ':' << Env("KORVANE_PG_USER") << ':'
                              << Env("KORVANE_PG_PASSWORD") << '\n';
        fs::permissions(pgpass, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
        std::ofstream(folder / ".config" / "QV" / "KV30.ini")
            << "[KV30]\r\nBaseDirectory=" << base_.string() << "/\r\n";
    }

    void Admin(const std::string& sql) {
        TODBCLayer layer;
        layer.RaiseODBCErrors = false;
        ODBCdbCl admin(ODBCdbCl::Unconnected{}, layer);
        admin.DriverConnect(admin_);
        ODBCSTMT(admin).SQLExecDirect(sql);
    }

    // count(*) of a query on the test's schema, -1 when it cannot be read; one connection for all.
    int32_t Count(const std::string& sql) {
        if (check_ == nullptr) {
            checkLayer_.RaiseODBCErrors = false;
            check_ = std::make_unique<ODBCdbCl>(ODBCdbCl::Unconnected{}, checkLayer_);
            check_->DriverConnect(admin_ + ";ConnSettings=SET search_path TO " + schema_);
        }
        int32_t n = -1;
        TDynSQL query("count", *check_);
        query.AddColumn("n", &n, 'I');
        query.Execute(sql);
        return n;
    }

    std::string BatchLog(const std::string& home = "home") const {
        std::ifstream in(root_ / (home + ".log"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // A base folder from kvdemobase with its menu database moved onto the server by kvschema,
    // which puts the old file aside under a name nothing takes for the menu database (gone, it
    // shows that the suite no longer reads it); the menu starts Evledger on its own (the last
    // module, no main menu).
    void MakeServerBase() {
        const kvtest::ChildResult made = kvtest::RunChild(KVDEMOBASE_PROGRAM, {base_.string(), KV_EVLEDGER_PROGRAM});
        ASSERT_EQ(made.ExitCode, 0) << made.Err;
        const kvtest::ChildResult moved = kvtest::RunChild(KVSCHEMA_PROGRAM, {"movemenu", base_.string(), connect_});
        ASSERT_EQ(moved.ExitCode, 0) << moved.Err;
        ASSERT_TRUE(IniSealOk((base_ / "CONFIG.INI").string())) << "kvschema seals CONFIG.INI anew";
        ASSERT_FALSE(fs::exists(base_ / "menu" / "data" / "menudb.mdb"));
        ASSERT_TRUE(fs::exists(base_ / "menu" / "data" / "menudb.mdb.flyttet-til-server"));
        {
            TIniFile config(base_ / "CONFIG.INI");
            config.WriteString("SETUP", "vislogin", "nej");
            config.WriteString("SETUP", "vismenu", "nej");
            config.WriteString("SETUP", "sidstmodul", "5");
        }
        ASSERT_TRUE(WriteIniSeal((base_ / "CONFIG.INI").string()));
    }

    // Starts the menu with arguments and waits for the Evledger it starts: its process id.
    static int StartMenuIntoEvledger(std::unique_ptr<ipc::ChildProcess>& menu, int& evledger,
                                     const std::vector<std::string>& arguments) {
        menu = std::make_unique<ipc::ChildProcess>(KV_MENU_PROGRAM, arguments);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Limit);
        while (evledger == 0 && menu->Running() && std::chrono::steady_clock::now() < until) {
            evledger = ipc::FindWindowByCaption("evledger"); // Evledger's window is named by its process
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return evledger;
    }
    int StartMenuIntoEvledger() { return StartMenuIntoEvledger(menu_, evledger_, {"-C"}); }

    // Waits at most Limit for done to answer true.
    static bool Eventually(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Limit);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }
    static bool ProcessGone(int pid) { return !fs::exists("/proc/" + std::to_string(pid)); }

    kvtest::TempFolder temp_{"kv_office_"};
    const fs::path root_ = temp_.Path();
    // The suite's default base folder: C:\KorvaneW\ is ~/KorvaneW/.
    const fs::path base_ = root_ / "home" / "KorvaneW";
    kvtest::EnvironmentOverrides environment_;
    std::string admin_, schema_, connect_, boxes_;
    std::unique_ptr<ipc::ChildProcess> menu_, secondMenu_;
    int evledger_ = 0, secondEvledger_ = 0;
    TODBCLayer checkLayer_;
    std::unique_ptr<ODBCdbCl> check_;
};

TEST_F(OfficeOnAServer, TheMenuDatabaseMovedWithKvschemaServesTheRealMenuAndEvledger) {
    ASSERT_NO_FATAL_FAILURE(MakeServerBase());
    EXPECT_EQ(Count("select count(*) from MENUDB_MEDLEM where MED_MEDLEMNUMMER = '1001' and "
                    "MED_NAVN = 'Demogården'"),
              1)
        << "the demo member, with its Danish letters, is on the server";
    EXPECT_EQ(TIniFile(base_ / "CONFIG.INI").ReadString("ODBCConnectStrings", "menudb", ""), connect_);

    // Evledger ends at once.
    environment_.Set("KORVANE_CHOOSE_AT_START", "actMainHovedmenuAfslut");
    EXPECT_NE(StartMenuIntoEvledger(), 0) << "the menu never started Evledger; batch log:\n" << BatchLog();
    const auto& status = menu_->WaitForExit(Limit);
    ASSERT_TRUE(status.has_value()) << "the menu did not end; batch log:\n" << BatchLog();
    EXPECT_TRUE(status->exited && status->code == 0) << status->Describe() << "\n" << BatchLog();
    EXPECT_FALSE(fs::exists(base_ / "menu" / "data" / "menudb.mdb")) << "no menu database file was made anew";
    EXPECT_EQ(Count("select count(*) from MENUDB_ADGANG"), 0) << "no lock is left on the server";
}

// The base is shared: while Evledger works on the property, the server's lock register holds the
// adviser's sign-on and the property's module lock, so that a second adviser is refused.
TEST_F(OfficeOnAServer, WhileEvledgerWorksTheServerHoldsTheSignOnAndThePropertysLock) {
    ASSERT_NO_FATAL_FAILURE(MakeServerBase());
    ASSERT_NE(StartMenuIntoEvledger(), 0) << "the menu never started Evledger; batch log:\n" << BatchLog();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Limit);
    while (Count("select count(*) from MENUDB_ADGANG") < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Count("select count(*) from MENUDB_ADGANG where ADG_FAG = -2 and ADG_EMNE = 'B' and "
                    "ADG_BRUGER = 'DEM'"),
              1);
    EXPECT_EQ(Count("select count(*) from MENUDB_ADGANG where ADG_FAG = 10 and ADG_EMNE = 'E' and "
                    "ADG_ID = '1001' and ADG_BRUGER = 'DEM'"),
              1);
}

// The session ends the menu (SIGTERM) while Evledger works: Evledger is closed as Afslut closes
// it, and no lock of the adviser stays on the server to keep another adviser off the property.
TEST_F(OfficeOnAServer, AMenuEndedByASignalLeavesNoLockOnTheServer) {
    ASSERT_NO_FATAL_FAILURE(MakeServerBase());
    ASSERT_NE(StartMenuIntoEvledger(), 0) << "the menu never started Evledger; batch log:\n" << BatchLog();
    ASSERT_TRUE(Eventually([this] { return Count("select count(*) from MENUDB_ADGANG") == 2; }));
    menu_->Kill(SIGTERM);
    const auto& status = menu_->WaitForExit(Limit);
    ASSERT_TRUE(status.has_value()) << "the menu did not end";
    EXPECT_TRUE(status->exited && status->code == 0) << status->Describe() << "\n" << BatchLog();
    EXPECT_TRUE(ProcessGone(evledger_)) << "Evledger ended with the menu";
    EXPECT_EQ(Count("select count(*) from MENUDB_ADGANG"), 0) << "no lock is left on the server";
    EXPECT_TRUE(fs::exists(base_ / "ejendom" / "1001" / "EvLedger" / "Ev.MDB"));
}

// The README's office: the menu database on the server, and two advisers with configurations of
// their own (kvschema adviser), each at a machine of their own. JEN works in Evledger on 1002;
// DEM, started after, signs on as DEM (not as the user signed on last) and works in Evledger on
// 1001 at the same time, each in their own work folder.
TEST_F(OfficeOnAServer, TwoAdvisersWorkInEvledgerAtOnceOnTheirOwnMembers) {
    ASSERT_NO_FATAL_FAILURE(MakeServerBase());
    Admin("INSERT INTO " + schema_ +
          ".MENUDB_MEDLEM (MED_MEDLEMNUMMER, MED_NAVN, MED_POSTNR, MED_REDIG3_0) "
          "VALUES ('1002', 'Engbakken', 8000, 'J')");
    for (const char* initials : {"DEM", "JEN"}) {
        const kvtest::ChildResult made =
            kvtest::RunChild(KVSCHEMA_PROGRAM, {"adviser", base_.string(), initials});
        ASSERT_EQ(made.ExitCode, 0) << made.Err;
    }
    // JEN's settings from an earlier sign-on: JEN works on 1002.
    const fs::path jen = base_ / "bruger" / "JEN" / "brug_JEN.mdb";
    ASSERT_TRUE(fs::copy_file(base_ / "bruger" / "DEM" / "brug_DEM.mdb", jen));
    {
        TODBCLayer layer;
        ODBCdbCl db(ODBCdbCl::Unconnected{}, layer);
        db.DriverConnect(SQLiteConnectString(jen));
        ASSERT_EQ(
            ODBCSTMT(db).SQLExecDirect("UPDATE OPSDB_BRUGER SET BRU_INITIALER = 'JEN', BRU_DEFAULTMEDLEM = "
                                       "'1002'"),
            0);
    }

    ASSERT_NO_FATAL_FAILURE(UseAdviser("home-jen"));
    ASSERT_NE(StartMenuIntoEvledger(secondMenu_, secondEvledger_, {"-C", "-UJEN"}), 0)
        << "JEN's menu never started Evledger; batch log:\n"
        << BatchLog("home-jen");
    ASSERT_NO_FATAL_FAILURE(UseAdviser("home"));
    ASSERT_NE(StartMenuIntoEvledger(menu_, evledger_, {"-C", "-UDEM"}), 0)
        << "DEM's menu never started Evledger; batch log:\n"
        << BatchLog();
    const auto rows = [this](const char* user) {
        return Count("select count(*) from MENUDB_ADGANG where ADG_BRUGER = '" + std::string(user) + "'");
    };
    EXPECT_TRUE(Eventually([&] { return rows("DEM") == 2 && rows("JEN") == 2; }))
        << "DEM " << rows("DEM") << ", JEN " << rows("JEN") << "\n"
        << BatchLog() << BatchLog("home-jen");
    EXPECT_EQ(Count("select count(*) from MENUDB_ADGANG where ADG_FAG = 10 and ADG_ID = '1001' and "
                    "ADG_BRUGER = 'DEM'"),
              1);
    EXPECT_EQ(Count("select count(*) from MENUDB_ADGANG where ADG_FAG = 10 and ADG_ID = '1002' and "
                    "ADG_BRUGER = 'JEN'"),
              1);
    EXPECT_EQ(Count("select count(*) from MENUDB_ADGANG where ADG_FAG = -2 and ADG_ID = ADG_BRUGER"), 2)
        << "each signed on as themselves";
    for (const char* initials : {"DEM", "JEN"})
        EXPECT_TRUE(Eventually([&] {
            return fs::exists(base_ / "bruger" / initials / "EvLedger" / "Ev.MDB");
        })) << initials
            << "'s working copy is in their own folder";

    // Both end as a logout ends them, each property's work back in its store.
    for (int pid : {evledger_, secondEvledger_})
        ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_TRUE(Eventually([this] { return ProcessGone(evledger_) && ProcessGone(secondEvledger_); }));
    evledger_ = secondEvledger_ = 0;
    for (const char* member : {"1001", "1002"})
        EXPECT_TRUE(fs::exists(base_ / "ejendom" / member / "EvLedger" / "Ev.MDB")) << member;
    EXPECT_TRUE(Eventually([this] { return Count("select count(*) from MENUDB_ADGANG") == 2; }))
        << "the two sign-ons stay while the menus run";
}

// A second make, a password on the command line, a connect string without its user, or an
// adviser whose configuration's seal cannot be checked: refused, the server and the base left as
// they were.
TEST_F(OfficeOnAServer, KvschemaRefusesWhatWouldHalfMakeOrLeakAndLeavesTheServerAsItWas) {
    const kvtest::ChildResult first = kvtest::RunChild(KVSCHEMA_PROGRAM, {"server", "menudb", connect_});
    ASSERT_EQ(first.ExitCode, 0) << first.Err;
    EXPECT_EQ(Count("select count(*) from MENUDB_VERSION where VER_ADMVERSION = 2"), 1)
        << "the structure-version row of a new menu database";
    Admin("INSERT INTO " + schema_ + ".MENUDB_MEDLEM (MED_MEDLEMNUMMER) VALUES ('7')");
    const kvtest::ChildResult again = kvtest::RunChild(KVSCHEMA_PROGRAM, {"server", "menudb", connect_});
    EXPECT_EQ(again.ExitCode, 1);
    EXPECT_NE(again.Err.find("on the server (does it hold it already?)"), std::string::npos) << again.Err;
    EXPECT_EQ(Count("select count(*) from MENUDB_MEDLEM"), 1) << "nothing dropped, nothing added";
    EXPECT_EQ(Count("select count(*) from MENUDB_VERSION"), 1);

    const kvtest::ChildResult secret =
        kvtest::RunChild(KVSCHEMA_PROGRAM, {"server", "menudb", connect_ + ";Pwd=NotThisOne42"});
    EXPECT_EQ(secret.ExitCode, 2);
    EXPECT_EQ(secret.Err.find("NotThisOne42"), std::string::npos) << "never shown";
    const kvtest::ChildResult made = kvtest::RunChild(KVDEMOBASE_PROGRAM, {base_.string(), KV_EVLEDGER_PROGRAM});
    ASSERT_EQ(made.ExitCode, 0) << made.Err;
    const std::string before = TIniFile(base_ / "CONFIG.INI").ReadString("ODBCConnectStrings", "menudb", "");
    std::string withoutUser = connect_;
    withoutUser.erase(withoutUser.find(";Uid="), (";Uid=" + Env("KORVANE_PG_USER")).size());
    const kvtest::ChildResult noUser = kvtest::RunChild(KVSCHEMA_PROGRAM, {"movemenu", base_.string(), withoutUser});
    EXPECT_EQ(noUser.ExitCode, 1);
    EXPECT_NE(noUser.Err.find("names no user"), std::string::npos) << noUser.Err;
    EXPECT_EQ(TIniFile(base_ / "CONFIG.INI").ReadString("ODBCConnectStrings", "menudb", ""), before);

    // A sealed CONFIG.INI whose seal cannot be checked for want of a temporary folder: the
    // adviser's configuration is refused with why, and nothing of it is made.
    ASSERT_TRUE(WriteIniSeal((base_ / "CONFIG.INI").string()));
    const kvtest::ChildResult noTemporaryFolder = kvtest::RunChild(
        KVSCHEMA_PROGRAM, {"adviser", base_.string(), "JEN"}, {{"TMPDIR", (root_ / "missing").string()}});
    EXPECT_EQ(noTemporaryFolder.ExitCode, 1) << noTemporaryFolder.Err;
    EXPECT_NE(noTemporaryFolder.Err.find("den midlertidige mappe"), std::string::npos)
        << noTemporaryFolder.Err;
    EXPECT_FALSE(fs::exists(base_ / "bruger" / "JEN"));
}

} // namespace
} // namespace kv
