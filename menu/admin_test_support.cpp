// The administration dialogs' shared test fixture.
#include "menu/admin_test_support.h"

#include <QLabel>
#include <QTest>
#include <QWidget>

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "datalayer/catalogue/database_kinds.h"
#include "datalayer/catalogue/table_records.h"
#include "datalayer/general/crc32_seal.h"
#include "datalayer/general/program_switches.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_statement.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/test_application.h"
#include "framework/core/suite_config.h"
#include "framework/forms/framework_message_boxes.h"
#include "framework/forms/kv_message_box.h"
#include "framework/grids/kv_table_grid.h"
#include "framework/testing/when_shown.h"
#include "menu/demo_base_folder.h"
#include "menu/ext_message_box.h"
#include "menu/member_list.h"
#include "platform/ini_file.h"
#include "platform/registry.h"

namespace kv {

namespace fs = std::filesystem;

// The fixture points HOME, the registry folder, XDG_RUNTIME_DIR and TMPDIR below one temporary
// folder and runs the suite on a demo base made there. SetUp works in a fixed order: environment,
// demo base, edits to CONFIG.INI, seal, then configuration, because each step uses what the one
// before it left. TearDown resets the configuration and restores the environment from saved_.
// AnswerBoxes and AnswerQuestions are called before the action that opens the boxes. GoToMember
// turns a row index counted from 0 into a record number counted from 1, and fails the test when
// the number does not end up current.
void GoToMember(TTMedlemliste& list, const char* number) {
    for (std::size_t i = 0; i < list.Rows().size(); ++i)
        if (std::strcmp(list.Rows()[i].Member.medlemnummer, number) == 0)
            list.Grid()->GotoRecord(static_cast<int>(i) + 1);
    ASSERT_STREQ(list.CurrentMemberNo().c_str(), number);
}

void AdminFixture::SetUp() {
    for (const char* folder : {"home", "run", "tmp"})
        fs::create_directories(root_ / folder);
    // The variables change before the demo base and the registry value are made, since code that
    // reads them must already see the test's folders.
    SetEnv("HOME", (root_ / "home").string());
    SetEnv("KORVANE_REGISTRY_DIR", (root_ / "registry").string());
    SetEnv("XDG_RUNTIME_DIR", (root_ / "run").string());
    SetEnv("TMPDIR", (root_ / "tmp").string());
    std::string error;
    ASSERT_TRUE(CreateDemoBaseFolder(base_, KV_MODULE_PROGRAM, error)) << error;
    ASSERT_TRUE(TRegistry(RegistryRoot::CurrentUser, SuiteRegistryKey)
                    .WriteString("BaseDirectory", base_.string() + "/"));
    TIniFile config(base_ / "CONFIG.INI");
    // The demo base's backup folders, with normer left out.
    config.DeleteKey("SIKKERHEDSKOPIERING", "normer");
#ifdef KV_MENU_TEST_POSTGRES
    // A skip leaves SetUp here, before the seal and the configuration. TearDown still runs, finds
    // schema_ empty and drops nothing.
    const char* server = std::getenv("KORVANE_PG_CONNECT");
    if (server == nullptr || *server == 0)
        GTEST_SKIP() << "KORVANE_PG_CONNECT is not set; start a server with "
                        "eval \"$(tools/pg_test_cluster.sh start)\"";
    ASSERT_NO_FATAL_FAILURE(MoveMenuDatabaseToServer(server, config));
#endif
    // The seal follows the last edit of CONFIG.INI, the server's connect string included.
    // Configure keeps the same order: write, seal, reload.
    ASSERT_TRUE(WriteIniSeal((base_ / "CONFIG.INI").string()));
    InitProgramSwitches({});
    ReloadConfig();
    InstallFrameworkMessageBoxes();
}

void AdminFixture::TearDown() {
    // From here the server's notices go to the log, not to a box.
    ResetMessageHooks();
#ifdef KV_MENU_TEST_POSTGRES
    if (!schema_.empty()) {
        TODBCLayer layer;
        // The environment is restored further down, and that has to happen even when the schema
        // cannot be dropped.
        layer.RaiseODBCErrors = false;
        ODBCdbCl admin(ODBCdbCl::Unconnected{}, layer);
        admin.DriverConnect(server_);
        ODBCSTMT(admin).SQLExecDirect("DROP SCHEMA " + schema_ + " CASCADE");
    }
#endif
    ResetSuiteConfig();
    ResetProgramSwitches();
    // Newest first, so a variable set twice ends at its oldest value: with "a" saved first and "b"
    // second, "b" is put back and then "a".
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second)
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            ::unsetenv(it->first.c_str());
    }
}

#ifdef KV_MENU_TEST_POSTGRES
// The menu database's tables, version and demo member in a fresh schema on the server.
void AdminFixture::MoveMenuDatabaseToServer(const std::string& server, TIniFile& config) {
    server_ = server;
    // The process number keeps test programs running side by side in separate schemas. schema_ is
    // set before the first connection, so TearDown attempts the drop even when a later assertion
    // ends this method.
    schema_ = "kv_admin" + std::to_string(::getpid());
    TODBCLayer layer;
    ODBCdbCl admin(ODBCdbCl::Unconnected{}, layer);
    admin.DriverConnect(server_);
    ASSERT_TRUE(admin.Succeeded());
    ODBCSTMT(admin).SQLExecDirect("CREATE SCHEMA " + schema_);
    // With the schema on the search path, the unqualified table names below, and those of the
    // program under test, resolve inside it.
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
    std::strcpy(member.MED_ADRESSE1, "Markvej 1");
    member.MED_POSTNR = 8000;
    std::strcpy(member.MED_BY, "Aarhus C");
    std::strcpy(member.MED_REDIG3_0, "J");
    member.MED_PLAN_NR = -2147483647;
    member.MED_OPTID = {2026, 1, 1, 12, 0, 0, 0};
    ASSERT_EQ(ODBCSTMT(db).SQLInsert(MENUDB_MEDLEM, &member), 0);
    config.WriteString("ODBCConnectStrings", "menudb", connect);
}
#endif

void AdminFixture::SetEnv(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    // The old text is copied before setenv, which may invalidate the pointer from getenv. An empty
    // optional means the variable was not set, and TearDown then unsets it.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
}

void AdminFixture::Configure(const std::string& section, const std::string& key, const std::string& value) {
    TIniFile(base_ / "CONFIG.INI").WriteString(section, key, value);
    ASSERT_TRUE(WriteIniSeal((base_ / "CONFIG.INI").string()));
    ReloadConfig();
}

void AdminFixture::ReloadConfig() {
    SuiteProgram program;
    program.fileName = "menu";
    ResetSuiteConfig();
    SetUpSuiteConfig(program);
}

void AdminFixture::AnswerBoxes(std::vector<bool> answers) {
    if (answers.empty())
        return;
    const bool yes = answers.front();
    answers.erase(answers.begin());
    kvtest::WhenShown("TKvMessageBox", [this, yes, answers](QWidget* window) {
        auto* box = static_cast<TKvMessageBox*>(window);
        boxes_.push_back(box->txtCnt->Caption().toStdString());
        // The wait for the next box is set up before the click, because the click can open that
        // box before it returns. For {true, false} the first box arms the wait with {false}, and
        // then gets its click.
        AnswerBoxes(answers);
        // A box whose CanBut is hidden has one way out, so OkBut is clicked there even for a false
        // answer.
        QTest::mouseClick(yes || box->CanBut->isHidden() ? box->OkBut : box->CanBut, Qt::LeftButton);
    });
}

void AdminFixture::AnswerQuestions(std::vector<int> buttons) {
    if (buttons.empty())
        return;
    const int button = buttons.front();
    buttons.erase(buttons.begin());
    kvtest::WhenShown("TExtMessageBox", [this, button, buttons](QWidget* window) {
        auto* box = static_cast<TExtMessageBox*>(window);
        questions_.push_back(box->findChild<QLabel*>("txtCnt")->text().toStdString());
        // Same order as in AnswerBoxes: the remaining answers are armed before this question is
        // closed.
        AnswerQuestions(buttons);
        box->Button(button)->click();
    });
}

void AdminFixture::Render(QWidget* widget, const std::string& fileName, const kvtest::LayoutExceptions& allowed) {
#ifdef KV_MENU_TEST_POSTGRES
    (void)widget;
    (void)fileName; // the pictures come from the SQLite run
    (void)allowed;
    return;
#endif
    widget->show();
    // Pending layout and paint events have to run before the picture is taken, or the check would
    // see the widget before its final layout.
    QCoreApplication::processEvents();
    kvtest::SaveCheckedPicture(widget, KV_MENU_RENDER_DIR, fileName, allowed);
    widget->hide();
}

} // namespace kv
