// Evledger in the test's own process on a fresh demo base folder.
#include "evledger/reports/main_road/evledger_main_road_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdlib>
#include <sstream>

#include "datalayer/general/program_switches.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_layer.h"
#include "evledger/reports/dialog/frm_udskrift_bestil_basis.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/forms/ev_main_form_test_support.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/core/suite_config.h"
#include "framework/mainform/menu_protocol.h"
#include "framework/testing/when_shown.h"
#include "menu/demo_base_folder.h"
#include "platform/code_page.h"
#include "platform/dao/dao_query.h"
#include "platform/registry.h"
#include "tools/kvdemobase/evledger_demo_data.h"

namespace kv {

namespace fs = std::filesystem;

std::vector<std::string> FiguresOf(const std::string& text, const std::string& heading, const std::string& label) {
    const std::size_t at = text.find(heading);
    if (at == std::string::npos) {
        return {};
    }
    std::istringstream lines(text.substr(at + heading.size()));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t start = line.find_first_not_of(' ');
        if (start != std::string::npos && line.compare(start, label.size(), label) == 0) {
            std::istringstream figures(line.substr(start + label.size()));
            std::vector<std::string> out;
            for (std::string figure; figures >> figure;) {
                out.push_back(figure);
            }
            return out;
        }
    }
    return {};
}

void WithOrderingDialog(TfrmEvMain& form, const std::function<void(TfrmUdskriftBestilBasis&)>& answer) {
    bool answered = false;
    kvtest::WhenShown(
        "TfrmUdskriftBestilBasis",
        [&](QWidget* window) {
            auto* dialog = qobject_cast<TfrmUdskriftBestilBasis*>(window);
            ASSERT_NE(dialog, nullptr);
            answer(*dialog);
            answered = true;
            dialog->btnAnnuller->Click();
        },
        std::chrono::seconds(90));
    TKvMenuItem* print = form.Action("actMainHovedmenuUdskriv");
    ASSERT_NE(print, nullptr);
    print->trigger();
    EXPECT_TRUE(answered);
}

void EvledgerMainRoad::SetUp() {
    std::string error;
    ASSERT_TRUE(CreateDemoBaseFolder(base, KV_EVLEDGER_PROGRAM, error,
                                     [](const fs::path& work, std::string& e) {
                                         return WriteEvledgerDemoData(work, KV_DEMO_NORMS, e);
                                     }))
        << error;
    TRegistry(RegistryRoot::CurrentUser, SuiteRegistryKey).WriteString("BaseDirectory", base.string() + "/");
    ASSERT_NO_FATAL_FAILURE(StartEvledger());
}

void EvledgerMainRoad::StartEvledger() {
    // In the test's own process the setup database is found as the program finds it in CONFIG.INI.
    ODBCLayer().GetODBCConnectString = [connect = SQLiteConnectString(base / "admin" / "opsdb.mdb")](
                                           const std::string& dsn, const std::string&,
                                           const std::string&) -> std::optional<std::string> {
        if (AnsiSameText(dsn, "opsdb")) {
            return connect;
        }
        return std::nullopt;
    };
    MessageHooks().error = [this](const std::string& t) { log.push_back("fejl: " + t); };
    kvtest::WriteSealedStartFile((base / "evledger.STR").string(),
                                 {{"START", "windowshandle", std::to_string(menu.Id())},
                                  {"START", "foerstegang", "1"},
                                  {"START", "menuvalg", "evledger1"},
                                  {"BRUGER", "initialer", DemoUserInitials},
                                  {"BRUGER", "brugernavn", "Demobruger"},
                                  {"BRUGER", "defaultniveau", "E"},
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
    form = &kvtest::AdoptLoggedMainForm(*app, registries, log, answerQuestions);
    ASSERT_TRUE(form->Start());
    form->show();
    QElapsedTimer t;
    t.start();
    while (!form->StartWorkDone() && t.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_TRUE(form->StartWorkDone());
}

void EvledgerMainRoad::EndEvledger() {
    app.reset();
    form = nullptr;
    ResetSuiteConfig();
    ResetProgramSwitches();
    ResetMessageHooks();
    ODBCLayer().GetODBCConnectString = nullptr;
}

std::map<std::string, std::vector<std::string>> EvledgerMainRoad::PropertyRows() {
    TDAODatabase& db = form->dmEvMain()->dbEvEjendom;
    auto rows = [&db](const std::string& sql) {
        TDAOQuery q;
        q.SetDatabase(&db);
        q.SetSQL(sql);
        q.Open();
        std::vector<std::string> out;
        for (; !q.Eof(); q.Next()) {
            std::string row;
            for (int i = 0; i < q.FieldCount(); ++i) {
                row += q.Fields(i).FieldName() + "=" + q.Fields(i).AsString() + " ";
            }
            out.push_back(row);
        }
        return out;
    };
    std::map<std::string, std::vector<std::string>> all;
    const std::string prefix = "name=";
    for (const std::string& table : rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        const std::string name = table.substr(prefix.size(), table.size() - prefix.size() - 1);
        all[name] = rows("SELECT * FROM \"" + name + "\" ORDER BY 1");
    }
    return all;
}

} // namespace kv
