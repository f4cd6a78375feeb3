// What the user types into a cell of a grid page in Evledger's main form reaches the property
// database however he leaves the cell: on the demo base folder's property, in the test's own
// process, every grid page with lines of the demo farm's 2004 and every way of leaving a cell.
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <optional>

#include "datalayer/general/program_switches.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_layer.h"
#include "evledger/registration/pages/detail_sum_pages.h"
#include "evledger/reports/main_road/program_environment_test_support.h"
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
#include "framework/grids/kv_table_grid.h"
#include "framework/mainform/menu_protocol.h"
#include "framework/mainform/testmenu/test_menu.h"
#include "framework/setups/installed_setups_test_support.h"
#include "framework/testing/grid_user.h"
#include "framework/testing/pending_exit_reset.h"
#include "framework/testing/show_active.h"
#include "menu/demo_base_folder.h"
#include "platform/code_page.h"
#include "platform/dao/dao_database.h"
#include "platform/dao/dao_query.h"
#include "platform/dataset/client_data_set.h"
#include "platform/dataset/data_set_provider.h"
#include "platform/delphi_format.h"
#include "platform/registry.h"
#include "testing/temp_folder.h"
#include "tools/kvdemobase/evledger_demo_data.h"

namespace kv {

// A grid page of the tree on which the demo farm's 2004 has stored lines.
struct GridPage {
    const char* name;
    int node;
    // The main form's width the page needs to show its number columns; 0: the form's own.
    int width = 0;
};

void PrintTo(const GridPage& page, std::ostream* os) {
    *os << page.name;
}

namespace {

namespace fs = std::filesystem;

// The ways a user leaves a cell he typed into; closing the program comes last.
enum class Leaving { SameRowClick, OtherRowClick, Tab, Return, NodeChange, Closing };

struct LeavingCase {
    Leaving way;
    const char* name;
};

const LeavingCase Ways[] = {{Leaving::SameRowClick, "a click into another cell of the row"},
                            {Leaving::OtherRowClick, "a click into another row"},
                            {Leaving::Tab, "Tab"},
                            {Leaving::Return, "Return"},
                            {Leaving::NodeChange, "a click on another node of the tree"},
                            {Leaving::Closing, "closing the program"}};

// A number typed into a cell and its column: the first stored number column of the page's first
// line, and where it is kept.
struct NumberCell {
    int column = 0; // 1-based, as the grid defines its columns
    std::string field, table, key;
    Variant keyValue;
};

bool IsStoredNumber(const TField* f) {
    return f != nullptr && f->Visible && !f->ReadOnly && f->FieldKind() == TFieldKind::fkData &&
           (f->DataType() == TFieldType::ftInteger || f->DataType() == TFieldType::ftFloat);
}

// The number a grid shows: thousands' dots dropped, the decimal comma read as a point.
double ShownNumber(std::string text) {
    std::string digits;
    for (char c : text) {
        if (c == ',') {
            digits += '.';
        } else if (c != '.' && c != ' ') {
            digits += c;
        }
    }
    return digits.empty() ? std::nan("") : std::stod(digits);
}

class CellsWrittenBack : public ::testing::TestWithParam<GridPage> {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(CreateDemoBaseFolder(base, KV_EVLEDGER_PROGRAM, error,
                                         [](const fs::path& work, std::string& e) {
                                             return WriteEvledgerDemoData(work, KV_DEMO_NORMS, e);
                                         }))
            << error;
        TRegistry(RegistryRoot::CurrentUser, SuiteRegistryKey)
            .WriteString("BaseDirectory", base.string() + "/");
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
                                      {"MODULER", "evledger", "Evledger"}});
        InitProgramSwitches({"/menu", "-C", "evledger"});
        SetUpSuiteConfig(SuiteProgram{"EvLedger", {"/menu", "-C", "evledger"}, false, std::string("demo")});
        app = std::make_unique<TEvApplication>();
        RegisterEvLedgerParts(registries, *app);
        // The pages' notices are questions answered Yes.
        form = &kvtest::AdoptLoggedMainForm(*app, registries, log, true, 40);
        ASSERT_TRUE(form->Start());
        form->show();
        QElapsedTimer t;
        t.start();
        while (!form->StartWorkDone() && t.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        ASSERT_TRUE(form->StartWorkDone());
        kvtest::ShowAndWaitActive(form);
        form->BannerPages()->setCurrentIndex(0);
        QCoreApplication::processEvents();
        auto* registration = qobject_cast<TfrmRegistrering*>(form->PageForm(0));
        ASSERT_NE(registration, nullptr);
        data = registration->DataPage();
        ASSERT_NE(data, nullptr);
    }
    void TearDown() override { EndProgram(); }
    void EndProgram() {
        app.reset();
        form = nullptr;
        data = nullptr;
        ResetSuiteConfig();
        ResetProgramSwitches();
        ResetMessageHooks();
        ODBCLayer().GetODBCConnectString = nullptr;
    }
    // Hovedmenu → Afslut and the menu's close request, then the end of main(): the work copy goes
    // back into the property folder.
    void CloseProgram() {
        form->Action("actMainHovedmenuAfslut")->Click();
        ASSERT_TRUE(menu.WaitForState(KVST_CHANGE, 10000));
        ASSERT_TRUE(menu.Post(form->Link()->Id(), KV_MENUMSG, MenuRequestClose, 0));
        bool closed = false;
        for (int i = 0; i < 500 && !closed; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            closed = menu.WaitForState(KVST_HASCLOSED, 10);
        }
        ASSERT_TRUE(closed);
        EndProgram();
    }

    // The node's grid page, chosen in the tree.
    TKvChildDetailForm* Open(int node) {
        if (!data->SelectNode(node)) {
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
    // A click on the node's line of the tree.
    void ClickNode(int node) {
        QTreeWidget& tree = *data->trvData;
        QTreeWidgetItem* item = NodeItem(tree, node);
        ASSERT_NE(item, nullptr);
        tree.scrollToItem(item);
        const QRect line = tree.visualItemRect(item);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, line.center());
        kvtest::GridUser::Settle();
        ASSERT_EQ(NodeIndex(tree.currentItem()), node);
    }

    // The first line's first number cell the user types into, and where it is stored.
    static std::optional<NumberCell> FirstNumberCell(TKvChildDetailForm& page) {
        TClientDataSet* lines = page.DetailCDS();
        auto* query = lines && lines->Provider() ? dynamic_cast<TDAOQuery*>(lines->Provider()->DataSet) : nullptr;
        if (!query || page.RowRecordCount() == 0) {
            return std::nullopt;
        }
        NumberCell cell;
        cell.table = query->TableName();
        for (int i = 0; i < lines->FieldCount() && cell.key.empty(); ++i) {
            if (lines->Fields(i).ProviderFlags & pfInKey) {
                cell.key = lines->Fields(i).FieldName();
            }
        }
        for (int column = 1; page.ColumnField(column) && cell.column == 0; ++column) {
            if (IsStoredNumber(page.ColumnField(column))) {
                cell.column = column;
                cell.field = page.ColumnField(column)->FieldName();
            }
        }
        if (cell.key.empty() || cell.column == 0) {
            return std::nullopt;
        }
        lines->First();
        cell.keyValue = lines->FieldByName(cell.key).Value();
        return cell;
    }
    // The first line's last number cell the user can type into other than the typed one; on a
    // page with no other, its last cell chosen from a list.
    static int LastOtherColumn(TKvChildDetailForm& page, int typed) {
        TKvTableGrid& grid = *page.grdChildDetail();
        int number = 0;
        int listed = 0;
        for (int column = 1; const TField* f = page.ColumnField(column); ++column) {
            if (column == typed || !grid.CellEditable(grid.DataToRow(0), grid.ColOfIdx(column - 1))) {
                continue;
            }
            if (IsStoredNumber(f)) {
                number = column;
            } else if (f->FieldKind() == TFieldKind::fkLookup) {
                listed = column;
            }
        }
        return number != 0 ? number : listed;
    }
    static double Shown(TKvTableGrid& grid, int dataNo, int column) {
        bool symbolFont = false;
        return ShownNumber(grid.CellText(grid.DataToRow(dataNo - 1), grid.ColOfIdx(column - 1), symbolFont));
    }
    // The cell's stored value, through db (the program's own connection while it runs).
    static double Stored(TDAODatabase& db, const NumberCell& cell) {
        TDAOQuery q;
        q.SetDatabase(&db);
        q.SetSQL("SELECT " + cell.field + " FROM " + cell.table + " WHERE " + cell.key + " = :p1");
        q.ParamByName("p1").Value = cell.keyValue;
        q.Open();
        return q.IsEmpty() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsFloat();
    }
    std::string Errors() {
        std::string text;
        for (const std::string& line : log) {
            if (line.rfind("fejl: ", 0) == 0) {
                text += line + "\n";
            }
        }
        return text;
    }

    kvtest::PendingExitReset pendingExit;
    kvtest::TempFolder root{"kv_evcells_"};
    fs::path base = root / "base";
    ProgramEnvironment environment{root.Path()};
    kvtest::InstalledSetups setups;
    kvtest::TestMenu menu{kvtest::TestMenu::Options{}, "Korvane - MENU", ipc::WindowId(::getpid()) + 2100000};
    TEvRegistries registries;
    std::unique_ptr<TEvApplication> app;
    TfrmEvMain* form = nullptr;
    TfrmRegistreringData* data = nullptr;
    std::vector<std::string> log;
};

// The value typed over the first line's first number cell is in the line's record as soon as the
// cell is left, and stored once the line is left, on every way of leaving it; each way types one
// more than what is stored.
TEST_P(CellsWrittenBack, ATypedNumberIsStoredHoweverTheCellIsLeft) {
    const GridPage& shown = GetParam();
    // A node change goes to another page of the tree.
    const int elsewhere = shown.node == 34 ? 35 : 34;
    for (const LeavingCase& way : Ways) {
        SCOPED_TRACE(way.name);
        if (shown.width > form->width()) {
            form->resize(shown.width, form->height());
        }
        TKvChildDetailForm* page = Open(shown.node);
        ASSERT_NE(page, nullptr);
        const std::optional<NumberCell> cell = FirstNumberCell(*page);
        ASSERT_TRUE(cell) << "the page has a stored line with a number cell";
        TKvTableGrid& grid = *page->grdChildDetail();
        kvtest::GridUser user(grid);
        TDAODatabase& db = form->dmEvMain()->dbEvEjendom;
        const double typed = Stored(db, *cell) + 1;
        ASSERT_TRUE(user.Click(1, cell->column)) << cell->field;
        ASSERT_NE(qobject_cast<QLineEdit*>(user.Editor()), nullptr) << cell->field;
        user.TypeOver(QString::number(typed, 'f', 0));
        switch (way.way) {
        case Leaving::SameRowClick:
            ASSERT_TRUE(user.Click(1, LastOtherColumn(*page, cell->column)));
            // A list the click dropped is closed again.
            if (auto* list = qobject_cast<QComboBox*>(user.Editor()); list && list->view()->isVisible()) {
                QTest::keyClick(list->view(), Qt::Key_Escape);
                kvtest::GridUser::Settle();
            }
            break;
        case Leaving::OtherRowClick:
            user.Click(page->RowRecordCount() > 1 ? 2 : 0, cell->column);
            EXPECT_EQ(Stored(db, *cell), typed) << "stored with the line it left";
            break;
        case Leaving::Tab:
            user.Press(Qt::Key_Tab);
            break;
        case Leaving::Return:
            user.Press(Qt::Key_Return);
            break;
        case Leaving::NodeChange:
            ASSERT_NO_FATAL_FAILURE(ClickNode(elsewhere));
            EXPECT_EQ(Stored(db, *cell), typed) << cell->field;
            continue;
        case Leaving::Closing: {
            ASSERT_NO_FATAL_FAILURE(CloseProgram());
            TDAODatabase file("dbLaeser");
            file.DatabaseName = base / "ejendom" / DemoMemberNumber / "EvLedger" / "Ev.MDB";
            file.Open();
            EXPECT_EQ(Stored(file, *cell), typed) << cell->field;
            continue;
        }
        }
        EXPECT_EQ(Shown(grid, 1, cell->column), typed) << cell->field << ": the line's record";
        ASSERT_NO_FATAL_FAILURE(ClickNode(elsewhere));
        EXPECT_EQ(Stored(db, *cell), typed) << cell->field;
    }
    EXPECT_EQ(Errors(), "");
}

const GridPage GridPages[] = {
    {"ArealOgProduktion", 2},
    {"Besaetning", 6},
    {"KoebAfDyr", 8},
    {"KoebFoderOgHalm", 9},
    {"KoebGrovfoder", 10},
    {"KoebHandelsgoedning", 11},
    {"KoebOrganiskGoedning", 12},
    {"KoebUdsaed", 13},
    {"Kvaelstoffiksering", 15},
    {"SalgAfgroeder", 18},
    {"SalgGrovfoder", 19},
    {"SalgDyr", 20},
    {"SalgMaelk", 21},
    {"SalgOrganiskGoedning", 23},
    {"FoderOpfodret", 26},
    {"GrovfoderOpfodret", 27},
    {"Stroeelse", 28},
    {"Behandlingsindeks", 31},
    {"El", 34},
    {"Braendstof", 35},
    {"VandStaldOgMark", 39},
    // Its three text columns stay in view; the amount beside them needs a wider window.
    {"Affald", 40, 1280},
};

INSTANTIATE_TEST_SUITE_P(EveryGridPage, CellsWrittenBack, ::testing::ValuesIn(GridPages),
                         [](const ::testing::TestParamInfo<GridPage>& info) { return std::string(info.param.name); });

} // namespace
} // namespace kv
