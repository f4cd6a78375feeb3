// The menu window on a fresh demo base folder, for the tests of the window and its dialogs: the
// folder, the registry and runtime folder of the test's own, batch mode, and on PostgreSQL the
// menu database in a schema of its own.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "datalayer/catalogue/database_kinds.h"
#include "datalayer/catalogue/table_records.h"
#include "datalayer/general/crc32_seal.h"
#include "datalayer/general/program_switches.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_statement.h"
#include "framework/core/suite_config.h"
#include "framework/forms/framework_message_boxes.h"
#include "framework/testing/pending_exit_reset.h"
#include "menu/demo_base_folder.h"
#include "menu/farm_picture_view.h"
#include "menu/farm_regions.h"
#include "menu/installation_kind_reset.h"
#include "menu/kv_menu.h"
#include "menu/lock_register.h"
#include "menu/module_manager.h"
#include "platform/ini_file.h"
#include "platform/ipc/child_process.h"
#include "platform/registry.h"
#include "testing/temp_folder.h"

namespace kv::menutest {

namespace fs = std::filesystem;

// In milliseconds: 30 seconds for a module to exit or for RunUntil's condition to come true.
inline constexpr int Limit = 30000;
// Set while static objects are initialised, so that it is in place before a QApplication created
// in main reads it. A fixed 96 DPI keeps font sizes, and with them the layout, the same on
// different screens.
inline const bool fontDpiPinned = [] { return setenv("QT_FONT_DPI", "96", 1) == 0; }();

// Each test gets its own folder tree, environment and configuration from SetUp. It may then change
// settings, members or users, calls StartMenu, and drives the window through RunUntil. TearDown
// undoes the process-wide state, so that the next test in the same process starts afresh.
class MenuWindow : public ::testing::Test {
protected:
    // First, so that it acts last: a menu that ended leaves its end pending.
    kvtest::PendingExitReset pendingExit_;
    InstallationKindReset installationKind_;

    void SetUp() override {
        ASSERT_TRUE(fontDpiPinned);
        for (const char* folder : {"home", "run"})
            fs::create_directories(root_ / folder);
        // The environment comes before the first use of the registry and the configuration, so
        // that both land in the test's folder and not in the real user's home.
        SetEnv("HOME", (root_ / "home").string());
        SetEnv("KORVANE_REGISTRY_DIR", (root_ / "registry").string());
        SetEnv("XDG_RUNTIME_DIR", (root_ / "run").string());
        SetEnv("KORVANE_BATCH_LOG", (root_ / "batch.log").string());
        std::string error;
        ASSERT_TRUE(CreateDemoBaseFolder(base_, KV_MODULE_PROGRAM, error)) << error;
        ASSERT_TRUE(TRegistry(RegistryRoot::CurrentUser, SuiteRegistryKey)
                        .WriteString("BaseDirectory", base_.string() + "/"));
        TIniFile config(base_ / "CONFIG.INI");
        config.WriteString("SETUP", "flerbruger", "J");
        // visLogin_ is read here, so a derived fixture has to set it before this SetUp runs; later
        // changes go through SetSetup.
        config.WriteString("SETUP", "vislogin", visLogin_);
#ifdef KV_MENU_TEST_POSTGRES
        const char* server = std::getenv("KORVANE_PG_CONNECT");
        if (server == nullptr || *server == 0)
            GTEST_SKIP() << "KORVANE_PG_CONNECT is not set; start a server with "
                            "eval \"$(tools/pg_test_cluster.sh start)\"";
        // A failed ASSERT returns only from the helper it stands in; this wrapper makes it end
        // SetUp as well.
        ASSERT_NO_FATAL_FAILURE(MoveMenuDatabaseToServer(server, config));
#endif
        // The seal covers the file's content, so it is written after the last change, including
        // the server's connect string.
        ASSERT_TRUE(WriteIniSeal((base_ / "CONFIG.INI").string()));
        InitProgramSwitches({"-C"});
        SuiteProgram program;
        program.fileName = "menu";
        program.arguments = {"-C"};
        // Drops what an earlier test left before the configuration is read from this test's
        // folder.
        ResetSuiteConfig();
        SetUpSuiteConfig(program);
        InstallFrameworkMessageBoxes();
    }

    // Runs after a failed or skipped SetUp too, so each step copes with things that were never
    // made: menu_ may be null and schema_ empty. The module processes are ended first, while the
    // menu's module manager can still name them.
    void TearDown() override {
        if (menu_ && menu_->ModuleManager() != nullptr)
            for (auto& module : menu_->ModuleManager()->Modules())
                if (module->Process && module->Process->Running()) {
                    // SIGKILL cannot be caught or ignored, so a module that hangs does not hold up
                    // the test run.
                    module->Process->Kill(SIGKILL);
                    module->Process->WaitForExit(Limit);
                }
        menu_.reset();
        // In batch mode (a test may have left it): the server's notices are logged, not shown.
        ResetProgramSwitches();
        InitProgramSwitches({"-C"});
#ifdef KV_MENU_TEST_POSTGRES
        if (!schema_.empty()) {
            TODBCLayer layer;
            // A drop that fails must not raise out of the clean-up.
            layer.RaiseODBCErrors = false;
            ODBCdbCl admin(ODBCdbCl::Unconnected{}, layer);
            admin.DriverConnect(server_);
            ODBCSTMT stmt(admin);
            stmt.SQLExecDirect("DROP SCHEMA " + schema_ + " CASCADE");
        }
#endif
        ResetSuiteConfig();
        ResetProgramSwitches();
        ResetMessageHooks();
        // Walked backwards so that a variable set twice ends at its first saved value: if HOME
        // went from A to B to C, the list holds A, B, and B is put back before A.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }

#ifdef KV_MENU_TEST_POSTGRES
    // The menu database's tables, version and member in a fresh schema on the server.
    void MoveMenuDatabaseToServer(const std::string& server, TIniFile& config) {
        server_ = server;
        // The process number keeps test programs running side by side apart: process 4711 uses
        // kv_menu4711. Tests in one process share the name, so each depends on the previous
        // TearDown having dropped it. It is stored before the schema is created, so that a failure
        // further on is still cleaned up.
        schema_ = "kv_menu" + std::to_string(::getpid());
        TODBCLayer layer;
        ODBCdbCl admin(ODBCdbCl::Unconnected{}, layer);
        admin.DriverConnect(server_);
        ASSERT_TRUE(admin.Succeeded());
        ODBCSTMT(admin).SQLExecDirect("CREATE SCHEMA " + schema_);
        // The driver runs ConnSettings on connecting, so table names without a schema are found in
        // the test's own. The menu gets this same string through CONFIG.INI below.
        const std::string connect = server_ + ";ConnSettings=SET search_path TO " + schema_;
        ODBCdbCl db(ODBCdbCl::Unconnected{}, layer);
        db.DriverConnect(connect);
        ASSERT_TRUE(db.Succeeded());
        for (ODBCTableNo table : DatabaseTables(*FindDatabaseKind("menudb"), TSchemaGeneration::Gen6))
            ASSERT_EQ(ODBCSTMT(db).SQLCreateTable(table), 0);
        ODBCSTMT(db).SQLExecDirect("insert into MENUDB_VERSION (VER_ADMVERSION) values (2)");
        TRec_MENUDB_MEDLEM member{};
        std::strcpy(member.MED_MEDLEMNUMMER, DemoMemberNumber);
        std::strcpy(member.MED_NAVN, "Demog\xE5rden");
        member.MED_OPTID = {2026, 1, 1, 12, 0, 0, 0};
        ASSERT_EQ(ODBCSTMT(db).SQLInsert(MENUDB_MEDLEM, &member), 0);
        config.WriteString("ODBCConnectStrings", "menudb", connect);
    }
    std::string server_, schema_;
#endif

    void SetEnv(const std::string& name, const std::string& value) {
        // The old value is copied before setenv, which may invalidate the pointer; an empty
        // optional records that the variable was not set.
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    // A [SETUP] value written into the sealed CONFIG.INI before the menu starts.
    void SetSetup(const std::string& key, const std::string& value) {
        TIniFile config(base_ / "CONFIG.INI");
        config.WriteString("SETUP", key, value);
        // Changing the value breaks the old seal, and SetUp has already loaded the configuration,
        // so the file is sealed again and then read anew.
        ASSERT_TRUE(WriteIniSeal((base_ / "CONFIG.INI").string()));
        SuiteProgram program;
        program.fileName = "menu";
        program.arguments = {"-C"};
        ResetSuiteConfig();
        SetUpSuiteConfig(program);
    }

    // A row of the member table (number and name as Windows-1252 bytes).
    void AddMember(const std::string& number, const std::string& name) {
        // Goes through the shared layer, so the row lands in the configured menu database, be it a
        // file or on the server.
        ODBCdbCl db("menudb", "admin", "", ODBCLayer());
        ASSERT_TRUE(db.Succeeded());
        TRec_MENUDB_MEDLEM member{};
        // The record starts zeroed and one byte is held back, so a number that is too long is cut
        // but still terminated.
        std::strncpy(member.MED_MEDLEMNUMMER, number.c_str(), sizeof member.MED_MEDLEMNUMMER - 1);
        std::strncpy(member.MED_NAVN, name.c_str(), sizeof member.MED_NAVN - 1);
        member.MED_OPTID = {2026, 1, 1, 12, 0, 0, 0};
        ASSERT_EQ(ODBCSTMT(db).SQLInsert(MENUDB_MEDLEM, &member), 0);
    }

    // Runs fn on a connection of its own to a database file.
    static void WithFile(const fs::path& file, const std::function<void(ODBCdbCl&)>& fn) {
        TODBCLayer layer;
        const std::string connect = SQLiteConnectString(file);
        // Whatever name is asked for, the hook answers this file's connect string, so "OPSDB"
        // below reaches the given file. connect is captured by reference and outlives the
        // connection.
        layer.GetODBCConnectString = [&](const std::string&, const std::string&, const std::string&) {
            return std::optional<std::string>(connect);
        };
        ODBCdbCl db("OPSDB", "admin", "", layer);
        ASSERT_TRUE(db.Succeeded()) << file;
        fn(db);
    }

    // For "ABC" this is bruger/brug_ABC.mdb under the base folder.
    fs::path UserFile(const std::string& initials) const {
        return base_ / "bruger" / ("brug_" + initials + ".mdb");
    }

    // The user row of a user's own settings file.
    TRec_OPSDB_BRUGER UserRow(const std::string& initials) {
        // If the file cannot be opened, WithFile records a failure but the caller goes on, and
        // this zeroed row is returned.
        TRec_OPSDB_BRUGER row{};
        WithFile(UserFile(initials), [&](ODBCdbCl& db) { ODBCSTMT(db).SQLSelect(OPSDB_BRUGER, &row, ""); });
        return row;
    }

    // A further user, made from the template, at a level with a default member.
    void AddUser(const std::string& initials, const std::string& name, const char* level,
                 const char* member) {
        // copy_file throws when the target exists, so the initials must be new.
        fs::copy_file(base_ / "bruger" / "nybruger.mdb", UserFile(initials));
        TRec_OPSDB_BRUGER row{};
        std::strncpy(row.BRU_INITIALER, initials.c_str(), sizeof row.BRU_INITIALER - 1);
        std::strncpy(row.BRU_BRUGERNAVN, name.c_str(), sizeof row.BRU_BRUGERNAVN - 1);
        std::strncpy(row.BRU_DEFAULTNIVEAU, level, sizeof row.BRU_DEFAULTNIVEAU - 1);
        std::strncpy(row.BRU_DEFAULTMEDLEM, member, sizeof row.BRU_DEFAULTMEDLEM - 1);
        row.BRU_SKALERING = 100;
        WithFile(UserFile(initials), [&](ODBCdbCl& db) {
            ODBCSTMT(db).SQLExecDirect("DELETE FROM OPSDB_BRUGER"); // the template's own row
            ASSERT_EQ(ODBCSTMT(db).SQLInsert(OPSDB_BRUGER, &row), 0);
        });
    }

    void StartMenu() {
        menu_ = std::make_unique<TKvMenu>();
        ASSERT_TRUE(menu_->Start());
        menu_->show();
        // The menu bar's height is added so that the picture below it gets its full size.
        menu_->resize(FarmPictureWidth, FarmPictureHeight + menu_->MainMenu()->sizeHint().height());
        // Showing and resizing are partly handled through posted events; a few rounds let the
        // layout settle before a test clicks.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Lets the menu's event loop run until done answers true.
    bool RunUntil(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Limit);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            // The short wait keeps the loop from taking a whole processor while a module starts or
            // ends.
            QTest::qWait(10);
        }
        return true;
    }

    // The middle of a region's bounding box, read afresh from the menu's data file: Left 10 and
    // Right 31 give 20, as the halves are dropped. region is not checked against the list, so it
    // must be a valid index.
    QPoint Centre(int region) {
        TPolyliste regions;
        std::string error;
        EXPECT_TRUE(regions.LoadFromFile(base_ / "MEQvMenu.dat", error)) << error;
        const TRegionRect box = regions.Regions[static_cast<std::size_t>(region)].Bounds(0);
        return QPoint((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2);
    }

    // The log is read whole and byte for byte; when nothing has been logged and the file does not
    // exist, the result is empty.
    std::string BatchLog() const {
        std::ifstream in(root_ / "batch.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // A new connection for each call reads the register as it stands now, apart from the menu's
    // own connections.
    std::vector<TLockRow> Locks() {
        ODBCdbCl db("menudb", "admin", "", ODBCLayer());
        return ReadAllLocks(db);
    }

    // root_ and base_ are built from temp_ and must follow it. menu_ comes after them, so it is
    // destroyed before the folder it works in.
    kvtest::TempFolder temp_{"kv_menu_window_"};
    const fs::path root_ = temp_.Path();
    const fs::path base_ = root_ / "KorvaneW";
    std::unique_ptr<TKvMenu> menu_;
    // "nej": a complete sign-on of the last user skips the start dialog.
    std::string visLogin_ = "nej";
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace kv::menutest
