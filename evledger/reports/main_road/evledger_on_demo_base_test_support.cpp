#include "evledger/reports/main_road/evledger_on_demo_base_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTreeWidget>

#include <unistd.h>

#include <optional>

#include "datalayer/general/program_switches.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_layer.h"
#include "evledger/registration/pages/detail_sum_pages.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/forms/child_detail_form.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "evledger/shell/forms/ev_main_form_test_support.h"
#include "evledger/shell/main/evledger_parts.h"
#include "evledger/shell/registration/frm_registrering.h"
#include "evledger/shell/registration/registration_tree.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_page_book.h"
#include "framework/controls/kv_tree_view.h"
#include "framework/core/suite_config.h"
#include "framework/mainform/menu_protocol.h"
#include "framework/testing/grid_user.h"
#include "framework/testing/show_active.h"
#include "menu/demo_base_folder.h"
#include "platform/code_page.h"
#include "platform/dao/dao_database.h"
#include "platform/dao/dao_query.h"
#include "platform/registry.h"
#include "tools/kvdemobase/evledger_demo_data.h"

namespace kv {

namespace fs = std::filesystem;

EvledgerOnDemoBase::EvledgerOnDemoBase()
    : menu(kvtest::TestMenu::Options{}, "Korvane - MENU", ipc::WindowId(::getpid()) + 2100000) {}

EvledgerOnDemoBase::~EvledgerOnDemoBase() = default;

void EvledgerOnDemoBase::SetUp() {
    std::string error;
    ASSERT_TRUE(CreateDemoBaseFolder(base, KV_EVLEDGER_PROGRAM, error,
                                     [](const fs::path& work, std::string& e) {
                                         return WriteEvledgerDemoData(work, KV_DEMO_NORMS, e);
                                     }))
        << error;
    ASSERT_NO_FATAL_FAILURE(PrepareBase());
    TRegistry(RegistryRoot::CurrentUser, SuiteRegistryKey).WriteString("BaseDirectory", base.string() + "/");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
}

void EvledgerOnDemoBase::StartProgram() {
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
    form = &kvtest::AdoptLoggedMainForm(*app, registries, log, false);
    ASSERT_TRUE(form->Start());
    form->show();
    QElapsedTimer t;
    t.start();
    while (!form->StartWorkDone() && t.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_TRUE(form->StartWorkDone());
    kvtest::ShowAndWaitActive(form);
}

void EvledgerOnDemoBase::TearDown() {
    EndProgram();
}

void EvledgerOnDemoBase::EndProgram() {
    app.reset();
    form = nullptr;
    ResetSuiteConfig();
    ResetProgramSwitches();
    ResetMessageHooks();
    ODBCLayer().GetODBCConnectString = nullptr;
}

void EvledgerOnDemoBase::CloseThroughMenu() {
    form->Action("actMainHovedmenuAfslut")->Click();
    ASSERT_TRUE(menu.WaitForState(KVST_CHANGE, 10000));
    ASSERT_TRUE(menu.Post(form->Link()->Id(), KV_MENUMSG, MenuRequestClose, 0));
    bool closed = false;
    for (int i = 0; i < 500 && !closed; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        closed = menu.WaitForState(KVST_HASCLOSED, 10);
    }
    ASSERT_TRUE(closed) << "Evledger closed on the menu's request";
}

void EvledgerOnDemoBase::CloseProgram() {
    ASSERT_NO_FATAL_FAILURE(CloseThroughMenu());
    EndProgram();
}

TfrmRegistreringData* EvledgerOnDemoBase::DataPage() {
    form->BannerPages()->setCurrentIndex(0);
    kvtest::GridUser::Settle();
    auto* registration = qobject_cast<TfrmRegistrering*>(form->PageForm(0));
    return registration ? registration->DataPage() : nullptr;
}

TKvChildDetailForm* EvledgerOnDemoBase::Open(int node) {
    TfrmRegistreringData* data = DataPage();
    if (!data || !data->SelectNode(node)) {
        ADD_FAILURE() << "node " << node << " cannot be chosen";
        return nullptr;
    }
    kvtest::GridUser::Settle();
    QWidget* shown = data->Page().Form;
    if (auto* container = qobject_cast<TfrmRegistreringDetailSum*>(shown)) {
        container->nbpDetailSum->SelectByKvIndex(0);
        kvtest::GridUser::Settle();
        return container->DetailPage();
    }
    return qobject_cast<TKvChildDetailForm*>(shown);
}

void EvledgerOnDemoBase::ClickNode(int node) {
    TfrmRegistreringData* data = DataPage();
    ASSERT_NE(data, nullptr);
    QTreeWidget& tree = *data->trvData;
    QTreeWidgetItem* item = NodeItem(tree, node);
    ASSERT_NE(item, nullptr);
    tree.scrollToItem(item);
    const QRect line = tree.visualItemRect(item);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, line.center());
    kvtest::GridUser::Settle();
    ASSERT_EQ(NodeIndex(tree.currentItem()), node);
}

Variant EvledgerOnDemoBase::Query(TDAODatabase& db, const std::string& sql, const std::vector<Variant>& args) {
    TDAOQuery q;
    q.SetDatabase(&db);
    q.SetSQL(sql);
    for (std::size_t i = 0; i < args.size(); ++i) {
        q.ParamByName("p" + std::to_string(i + 1)).Value = args[i];
    }
    q.Open();
    return q.IsEmpty() ? Variant() : q.Fields(0).Value();
}

TDAODatabase& EvledgerOnDemoBase::Property() {
    return form->dmEvMain()->dbEvEjendom;
}

TDAODatabase& EvledgerOnDemoBase::PropertyLeft() {
    if (!left_) {
        left_ = std::make_unique<TDAODatabase>("dbLaeser");
        left_->DatabaseName = PropertyFile();
        left_->Open();
    }
    return *left_;
}

fs::path EvledgerOnDemoBase::PropertyFile() const {
    return base / "ejendom" / DemoMemberNumber / "EvLedger" / "Ev.MDB";
}

fs::path EvledgerOnDemoBase::NormFile() const {
    return base / "normer" / "EvLedger" / "Ev_NORM.MDB";
}

std::string EvledgerOnDemoBase::Errors() const {
    std::string text;
    for (const std::string& line : log) {
        if (line.rfind("fejl: ", 0) == 0) {
            text += line + "\n";
        }
    }
    return text;
}

} // namespace kv
