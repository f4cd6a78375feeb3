// The menu window on the demo base folder: the sign-on of the last user, the picture with the
// demonstration module's region available, a click that starts the module as a real child
// process and follows it until it has closed, and the render of the signed-on window.
#include "menu/kv_menu.h"

#include <gtest/gtest.h>

#include <QTest>

#include <csignal>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include "datalayer/catalogue/database_kinds.h"
#include "datalayer/catalogue/table_records.h"
#include "datalayer/general/crc32_seal.h"
#include "datalayer/general/program_switches.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_statement.h"
#include "framework/controls/test_application.h"
#include "framework/core/suite_config.h"
#include "framework/forms/framework_message_boxes.h"
#include "menu/demo_base_folder.h"
#include "menu/farm_picture_view.h"
#include "menu/module_manager.h"
#include "platform/ini_file.h"
#include "platform/ipc/child_process.h"
#include "platform/ipc/ipc_folder.h"
#include "platform/registry.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

constexpr int Limit = 30000;
const bool fontDpiPinned = [] { return setenv("QT_FONT_DPI", "96", 1) == 0; }();

class MenuWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fontDpiPinned);
        for (const char* folder : {"home", "run"})
            fs::create_directories(root_ / folder);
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
#ifdef KV_MENU_TEST_POSTGRES
        const char* server = std::getenv("KORVANE_PG_CONNECT");
        if (server == nullptr || *server == 0)
            GTEST_SKIP() << "KORVANE_PG_CONNECT is not set; start a server with "
                            "eval \"$(tools/pg_test_cluster.sh start)\"";
        ASSERT_NO_FATAL_FAILURE(MoveMenuDatabaseToServer(server, config));
#endif
        ASSERT_TRUE(WriteIniSeal((base_ / "CONFIG.INI").string()));
        InitProgramSwitches({"-C"});
        SuiteProgram program;
        program.fileName = "menu";
        program.arguments = {"-C"};
        ResetSuiteConfig();
        SetUpSuiteConfig(program);
        InstallFrameworkMessageBoxes();
    }

    void TearDown() override {
        if (menu_ && menu_->ModuleManager() != nullptr)
            for (auto& module : menu_->ModuleManager()->Modules())
                if (module->Process && module->Process->Running()) {
                    module->Process->Kill(SIGKILL);
                    module->Process->WaitForExit(Limit);
                }
        menu_.reset();
        // Still in batch mode: the server's notices are logged, not shown.
#ifdef KV_MENU_TEST_POSTGRES
        if (!schema_.empty()) {
            TODBCLayer layer;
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
        schema_ = "kv_menu" + std::to_string(::getpid());
        TODBCLayer layer;
        ODBCdbCl admin(ODBCdbCl::Unconnected{}, layer);
        admin.DriverConnect(server_);
        ASSERT_TRUE(admin.Succeeded());
        ODBCSTMT(admin).SQLExecDirect("CREATE SCHEMA " + schema_);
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
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    void StartMenu() {
        menu_ = std::make_unique<TKvMenu>();
        ASSERT_TRUE(menu_->Start());
        menu_->show();
        menu_->resize(FarmPictureWidth, FarmPictureHeight + menu_->MainMenu()->sizeHint().height());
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
            QTest::qWait(10);
        }
        return true;
    }

    QPoint Centre(int region) {
        TPolyliste regions;
        std::string error;
        EXPECT_TRUE(regions.LoadFromFile(base_ / "MEQvMenu.dat", error)) << error;
        const TRegionRect box = regions.Regions[static_cast<std::size_t>(region)].Bounds(0);
        return QPoint((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2);
    }

    std::string BatchLog() const {
        std::ifstream in(root_ / "batch.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::vector<TLockRow> Locks() {
        ODBCdbCl db("menudb", "admin", "", ODBCLayer());
        return ReadAllLocks(db);
    }

    kvtest::TempFolder temp_{"kv_menu_window_"};
    const fs::path root_ = temp_.Path();
    const fs::path base_ = root_ / "KorvaneW";
    std::unique_ptr<TKvMenu> menu_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(MenuWindow, TheLastUserIsSignedOnAndTheModulesRegionIsAvailable) {
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    EXPECT_EQ(menu_->StartDialogState(), 3);
    EXPECT_STREQ(menu_->PopupData().User.initialer, "DEM");
    EXPECT_STREQ(menu_->PopupData().Member.medlemnummer, "1001");
    const std::vector<TLockRow> locks = Locks();
    ASSERT_EQ(locks.size(), 1u) << "the sign-on lock";
    EXPECT_EQ(locks[0].ADG_FAG, MenuLockModule);
    EXPECT_STREQ(locks[0].ADG_EMNE, "B");
    EXPECT_STREQ(locks[0].ADG_BRUGER, "DEM");
    EXPECT_EQ(menu_->Picture()->Available().to_ulong(), 1ul << 5) << "evledger alone is installed";
    ASSERT_NE(menu_->FindMainMenu(5), nullptr);
    EXPECT_EQ(menu_->FindMainMenu(5)->text(), "Evledger (demo)");
    EXPECT_EQ(menu_->FindMainMenu(2), nullptr);

    menu_->Picture()->TrackPoint(Centre(2));
    EXPECT_EQ(menu_->Picture()->Hovered(), 2) << "an unavailable region still moves the sign";
    EXPECT_EQ(menu_->Picture()->RegionAt(Centre(2)), -1);
    menu_->Picture()->TrackPoint(Centre(5));
    EXPECT_EQ(menu_->Picture()->RegionAt(Centre(5)), 5);

#ifndef KV_MENU_TEST_POSTGRES
    const QImage image = menu_->grab().toImage();
    ASSERT_FALSE(image.isNull());
    fs::create_directories(KV_MENU_RENDER_DIR);
    ASSERT_TRUE(image.save(QString::fromStdString(std::string(KV_MENU_RENDER_DIR) + "/menu_main.png"), "PNG"));
#endif
    menu_.reset();
    EXPECT_TRUE(Locks().empty()) << "the sign-on lock goes with the menu";
}

TEST_F(MenuWindow, AClickOnThePictureStartsTheModuleWhichHoldsItsLockUntilItHasClosed) {
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    QTest::mouseClick(menu_->Picture(), Qt::LeftButton, {}, Centre(5));
    TModule* module = menu_->ModuleManager()->Find("evledger");
    ASSERT_NE(module, nullptr);
    ASSERT_GE(module->MState, 1) << "launched and ready";
    ASSERT_TRUE(RunUntil([&] { return module->MState == 2; })) << "the module reports itself visible";
    EXPECT_FALSE(menu_->isVisible()) << "the menu hides while a module is in front";
    EXPECT_EQ(Locks().size(), 2u) << "the sign-on lock and the module's";
    EXPECT_EQ(TIniFile(base_ / "CONFIG.INI").ReadInteger("SETUP", "sidstmodul", -1), 5);

    menu_->ModuleManager()->CloseAllModules();
    ASSERT_TRUE(RunUntil([&] { return module->MState == 0; }));
    EXPECT_TRUE(menu_->isVisible()) << "the menu comes back";
    ASSERT_EQ(Locks().size(), 1u);
    EXPECT_STREQ(Locks()[0].ADG_EMNE, "B");
    const auto& status = module->Process->WaitForExit(Limit);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->code, 0);
}

TEST_F(MenuWindow, AUserLockedElsewhereIsNotSignedOnAndInBatchModeTheLockStands) {
    {
        ODBCdbCl db("menudb", "admin", "", ODBCLayer());
        TAdgang stale(db, {true, false}, MenuLockModule, 'B', "DEM", "DEM", "Aktiv", {2026, 1, 1, 8, 0, 0, 0});
        ASSERT_FALSE(stale.LaasFag());
    }
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    EXPECT_NE(menu_->StartDialogState(), 3) << "not signed on while the lock stands";
    EXPECT_FALSE(menu_->PopupData().IsSignedOn());
    EXPECT_EQ(menu_->PendingMessage(), "Bruger \"DEM\" er allerede låst, ønsker du at bryde låsen?");
    // Batch mode answers the question with its default button, No: the menu ends, the lock stays.
    ASSERT_TRUE(RunUntil([&] { return !menu_->isEnabled(); })) << "the menu ends";
    EXPECT_FALSE(menu_->PopupData().IsSignedOn());
    ASSERT_EQ(Locks().size(), 1u);
    EXPECT_EQ(Locks()[0].ADG_OPTID.hour, 8) << "the other session's row is untouched";
}

#ifndef KV_MENU_TEST_POSTGRES
TEST_F(MenuWindow, ASecondStartBringsTheFirstForwardAndEnds) {
    ipc::ChildProcess first(KV_MENU_PROGRAM, {"-C"});
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Limit);
    while (ipc::FindWindowByCaption("Korvane - MENU") == 0) {
        ASSERT_TRUE(first.Running()) << "the first menu ended";
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "the first menu never opened its window";
        QTest::qWait(20);
    }
    ipc::ChildProcess second(KV_MENU_PROGRAM, {"-C"});
    const auto& status = second.WaitForExit(Limit);
    ASSERT_TRUE(status.has_value()) << "the second menu did not end";
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 0);
    EXPECT_TRUE(first.Running());
    first.Kill(SIGTERM);
    EXPECT_TRUE(first.WaitForExit(Limit).has_value());
}

TEST_F(MenuWindow, AWorkstationHandsANewerCentralProgramToTheDaemonAndCloses) {
    const fs::path central = root_ / "nodeway";
    fs::create_directories(central);
    TIniFile(base_ / "menu" / "Version.INI").WriteString("Installation", "Version", "1.4");
    TIniFile offered(central / "Version.INI");
    offered.WriteString("Installation", "Version", "1,5");
    offered.WriteString("Installation", "Genstart", "N");
    offered.WriteString("Installation", "Deamon", KV_DAEMON_PROGRAM);
    offered.WriteString("Installation", "Program", "/nodeway/setup");
    TIniFile config(base_ / "CONFIG.INI");
    config.WriteString("SETUP", "nodeway", "J");
    config.WriteString("SETUP", "NodewayProgramVer", central.string());
    ASSERT_TRUE(WriteIniSeal((base_ / "CONFIG.INI").string()));
    SetEnv("KORVANE_DAEMON_OUT", (root_ / "daemon.txt").string());

    menu_ = std::make_unique<TKvMenu>();
    menu_->Start();
    ASSERT_NE(menu_->ModuleManager(), nullptr);
    EXPECT_TRUE(menu_->ModuleManager()->ProgramUpdatePending());
    EXPECT_FALSE(menu_->PopupData().IsSignedOn()) << "no sign-on: the menu closes";
    ASSERT_TRUE(RunUntil([&] { return fs::exists(root_ / "daemon.txt"); }));
    std::ifstream in(root_ / "daemon.txt");
    std::string installer;
    int msg = 0;
    long long w = 0, l = 0;
    while (in >> msg >> w >> l)
        if (msg == 1027)
            installer += static_cast<char>(w);
    EXPECT_EQ(installer, "/nodeway/setup");
}

TEST(MenuDbVersion, OnlyVersionTwoOrInMultiUserModeAHigherOnePasses) {
    EXPECT_EQ(MenuDbVersionError(2, false), "");
    EXPECT_EQ(MenuDbVersionError(3, true), "");
    EXPECT_EQ(MenuDbVersionError(1, false),
              "Menu-programmet forventer version 2 af menu databasen, men har fundet version 1.\r\n\r\n"
              "Forsøg geninstallation eller søg assistance.");
    EXPECT_EQ(MenuDbVersionError(0, false), MenuDbVersionError(1, false)) << "0 counts as 1";
    EXPECT_NE(MenuDbVersionError(3, false), "");
    EXPECT_NE(MenuDbVersionError(1, true).find("version 2 eller højere"), std::string::npos);
}
#endif

} // namespace
} // namespace kv
