// Evledger started and ended in the test's own process on the demo base folder.
#include "evledger/reports/main_road/evledger_program_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include "datalayer/general/program_switches.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_layer.h"
#include "evledger/main/evledger_parts.h"
#include "evledger/shell/forms/ev_main_form_test_support.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/core/suite_config.h"
#include "framework/mainform/menu_protocol.h"
#include "framework/modulelink/scale_percent.h"
#include "menu/demo_base_folder.h"
#include "platform/code_page.h"
#include "platform/dao/dao_database.h"
#include "platform/dao/dao_query.h"
#include "platform/delphi_format.h"
#include "platform/registry.h"
#include "tools/kvdemobase/evledger_demo_data.h"

namespace kv {

namespace fs = std::filesystem;

// Walks the result in the query's own order, so a test comparing whole lists needs an ORDER BY.
// Each value is followed by a space, the last one too; no rows give an empty list.
std::vector<std::string> RowTexts(TDAODatabase& db, const std::string& sql) {
    TDAOQuery q;
    q.SetDatabase(&db);
    q.SetSQL(sql);
    q.Open();
    std::vector<std::string> rows;
    for (; !q.Eof(); q.Next()) {
        std::string row;
        for (int i = 0; i < q.FieldCount(); ++i) {
            row += q.Fields(i).FieldName() + "=" + q.Fields(i).AsString() + " ";
        }
        rows.push_back(row);
    }
    return rows;
}

void EvledgerProgramTest::SetUp() {
    std::string error;
    ASSERT_TRUE(CreateDemoBaseFolder(
        base, KV_EVLEDGER_PROGRAM, error,
        [](const fs::path& work, std::string& e) { return WriteEvledgerDemoData(work, KV_DEMO_NORMS, e); }))
        << error;
    // Runs between making the folder and starting the program, so an override can still change the
    // files the program will open.
    ASSERT_NO_FATAL_FAILURE(PrepareBase());
    TRegistry(RegistryRoot::CurrentUser, SuiteRegistryKey).WriteString("BaseDirectory", base.string() + "/");
    ASSERT_NO_FATAL_FAILURE(StartEvledger());
}

// Installs the hooks, start file, switches and configuration before the application object is
// made, then runs the event loop until the start work is done. Everything set here is undone by
// EndEvledger, which must run before another start.
void EvledgerProgramTest::StartEvledger() {
    // In the test's own process the setup database is found as the program finds it in CONFIG.INI.
    ODBCLayer().GetODBCConnectString = [connect = SQLiteConnectString(base / "admin" / "opsdb.mdb")](
                                           const std::string& dsn, const std::string&,
                                           const std::string&) -> std::optional<std::string> {
        // The name is compared without regard to case; other data sources get no connect string
        // from this hook.
        if (AnsiSameText(dsn, "opsdb")) {
            return connect;
        }
        return std::nullopt;
    };
    // The prefix is what TakeErrors looks for to tell errors from the log's other lines. The hook
    // holds this fixture's pointer, so it must be reset before the fixture goes.
    MessageHooks().error = [this](const std::string& t) { log.push_back("fejl: " + t); };
    // The handle written here is the test menu's own, the same menu object CloseThroughMenu later
    // waits on and posts through.
    kvtest::WriteSealedStartFile((base / "evledger.STR").string(),
                                 {{"START", "windowshandle", std::to_string(menu.Id())},
                                  {"START", "foerstegang", "1"},
                                  {"START", "menuvalg", "evledger1"},
                                  {"BRUGER", "initialer", DemoUserInitials},
                                  {"BRUGER", "brugernavn", "Demobruger"},
                                  {"BRUGER", "defaultniveau", "E"},
                                  // The user's scaling, as the program takes it at its start.
                                  {"BRUGER", "skalering", std::to_string(ScalePercent())},
                                  {"MEDLEM", "medlemnummer", DemoMemberNumber},
                                  {"MEDLEM", "navn", "Demogården"},
                                  {"MEDLEM", "adresse1", "Markvej 1"},
                                  {"MEDLEM", "postnr", "8000"},
                                  {"MEDLEM", "by", "Aarhus C"},
                                  {"MODULER", "evledger", "Evledger"}});
    InitProgramSwitches({"/menu", "-C", "evledger"});
    SetUpSuiteConfig(SuiteProgram{"EvLedger", {"/menu", "-C", "evledger"}, false, std::string("demo")});
    app = std::make_unique<TEvApplication>();
    RegisterEvLedgerParts(registries, *app);
    // A plain pointer that owns nothing; EndEvledger clears it along with the application.
    form = &kvtest::AdoptLoggedMainForm(*app, registries, log, answerQuestions);
    ASSERT_TRUE(form->Start());
    form->show();
    QElapsedTimer t;
    t.start();
    // The start work goes on while events are processed, so the test pumps them itself, for at
    // most 30 seconds. The assertion after the loop tells a finished start from a timeout.
    while (!form->StartWorkDone() && t.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_TRUE(form->StartWorkDone());
}

void EvledgerProgramTest::CloseThroughMenu() {
    form->Action("actMainHovedmenuAfslut")->Click();
    // The close request is posted only once the menu has seen the change state, which keeps the
    // hand-back ahead of the close.
    ASSERT_TRUE(menu.WaitForState(KVST_CHANGE, 10000));
    ASSERT_TRUE(menu.Post(form->Link()->Id(), KV_MENUMSG, MenuRequestClose, 0));
    bool closed = false;
    // Program and test share this thread, so one long wait would keep the form from handling the
    // request. Up to 500 short rounds alternate between processing events and asking the menu for
    // the closed state.
    for (int i = 0; i < 500 && !closed; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        closed = menu.WaitForState(KVST_HASCLOSED, 10);
    }
    ASSERT_TRUE(closed) << "Evledger closed on the menu's request";
}

void EvledgerProgramTest::ExitEvledger() {
    ASSERT_NO_FATAL_FAILURE(CloseThroughMenu());
    // TakeErrors empties the log, so the second check sees only what arises while the objects are
    // destroyed. Both are EXPECTs, so EndEvledger runs even when closing gave errors.
    EXPECT_EQ(TakeErrors(), "") << "while closing";
    EndEvledger();
    EXPECT_EQ(TakeErrors(), "") << "while the program's objects go";
}

void EvledgerProgramTest::EndEvledger() {
    // The application goes first, while the configuration and message hooks are still in place, so
    // errors from its destruction reach the log. TearDown calls this again after a test that ended
    // the program itself; resetting an empty app does nothing.
    app.reset();
    form = nullptr;
    ResetSuiteConfig();
    ResetProgramSwitches();
    ResetMessageHooks();
    ODBCLayer().GetODBCConnectString = nullptr;
}

std::string EvledgerProgramTest::TakeErrors() {
    std::string text;
    for (const std::string& line : log) {
        if (line.rfind("fejl: ", 0) == 0) {
            text += line + "\n";
        }
    }
    // Drops the whole log, including the lines that are not errors and were not returned.
    log.clear();
    return text;
}

fs::path EvledgerProgramTest::PropertyFile() const {
    // For member 1001 this is ejendom/1001/EvLedger/Ev.MDB under the base folder.
    return base / "ejendom" / DemoMemberNumber / "EvLedger" / "Ev.MDB";
}

} // namespace kv
