// The registration pages typed into inside the assembled program: Evledger's main form on the demo
// base folder, a node of the tree clicked, the page's cells and edits typed into with the keys and
// the mouse, the node left and come back to, the program ended; what was typed is read back from
// the property file the program copied its work back to.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "evledger/registration/pages/ammonia_page.h"
#include "evledger/registration/pages/detail_sum_pages.h"
#include "evledger/registration/pages/field_pages.h"
#include "evledger/registration/pages/page_cells_test_support.h"
#include "evledger/registration/pages/typed_lines_test_support.h"
#include "evledger/reports/main_road/evledger_program_test_support.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/forms/child_detail_form.h"
#include "evledger/shell/registration/frm_registrering.h"
#include "evledger/shell/registration/registration_tree.h"
#include "framework/controls/kv_integer_max.h"
#include "framework/controls/kv_page_book.h"
#include "framework/controls/kv_real.h"
#include "framework/controls/kv_tree_view.h"
#include "framework/controls/scaling.h"
#include "framework/controls/test_application.h"
#include "framework/grids/kv_table_grid.h"
#include "framework/testing/grid_user.h"
#include "framework/testing/layout_check.h"
#include "framework/testing/show_active.h"
#include "platform/dao/dao_query.h"
#include "platform/dataset/client_data_set.h"

namespace kv {

// The test's name for a line, found by gtest beside TypedLine.
void PrintTo(const TypedLine& line, std::ostream* os) {
    *os << line.name;
}

namespace {

using kvtest::GridUser;

// Before the application exists: its fonts take the setting when they are first made.
const bool fontDpiPinned = [] { return setenv("QT_FONT_DPI", "96", 1) == 0; }();

class TypedThrough : public EvledgerProgramTest {
protected:
    void SetUp() override {
        EvledgerProgramTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_NO_FATAL_FAILURE(ShowRegistration());
        period = form->Session.CurrentPeriodId;
        ASSERT_NE(period, 0);
    }
    // The main form active, its banner page "Registrering" shown.
    void ShowRegistration() {
        kvtest::ShowAndWaitActive(form);
        form->BannerPages()->setCurrentIndex(0);
        GridUser::Settle();
    }
    void TearDown() override {
        user.reset();
        EvledgerProgramTest::TearDown();
    }
    TfrmRegistreringData* Data() const {
        auto* registration = qobject_cast<TfrmRegistrering*>(form->PageForm(0));
        return registration ? registration->DataPage() : nullptr;
    }
    // Clicks the node's item in the tree of areas, as the user changes node.
    bool ClickNode(int node) {
        TfrmRegistreringData* data = Data();
        if (!data) {
            ADD_FAILURE() << "no registration page";
            return false;
        }
        QTreeWidgetItem* item = NodeItem(*data->trvData, node);
        for (QTreeWidgetItem* p = item ? item->parent() : nullptr; p; p = p->parent()) {
            p->setExpanded(true);
        }
        data->trvData->scrollToItem(item);
        GridUser::Settle();
        const QRect r = data->trvData->visualItemRect(item);
        QTest::mouseClick(data->trvData->viewport(), Qt::LeftButton, {}, r.center());
        GridUser::Settle();
        return data->CurrentAreaIndex() == node;
    }
    // The page of the node: for a Detail/Sum node its sub-page 0 or 1.
    TKvChildDetailForm* OpenNode(int node, int subPage = 0) {
        user.reset();
        page = nullptr;
        if (!ClickNode(node)) {
            ADD_FAILURE() << "node " << node << " not reached";
            return nullptr;
        }
        QWidget* shown = Data()->Page().Form;
        if (auto* container = qobject_cast<TfrmRegistreringDetailSum*>(shown)) {
            container->nbpDetailSum->SelectByKvIndex(subPage);
            GridUser::Settle();
            page = subPage == 1 ? static_cast<TKvChildDetailForm*>(container->SumPage())
                                : static_cast<TKvChildDetailForm*>(container->DetailPage());
        } else {
            page = qobject_cast<TKvChildDetailForm*>(shown);
        }
        if (page) {
            user = std::make_unique<GridUser>(*page->grdChildDetail());
        }
        return page;
    }
    // Leaves the node for the group above the first area, as the user clicks it.
    bool LeaveNode() {
        user.reset();
        page = nullptr;
        return ClickNode(4);
    }
    bool Type(int dataNo, const std::string& field, const QString& text) {
        return TypeCell(*page, *user, dataNo, field, text);
    }
    // A click as the window system delivers it: to the window, where the framework sees the press
    // before the widget does.
    static void ClickAsUser(QWidget* widget, QPoint at) {
        QWidget* top = widget->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, at));
        GridUser::Settle();
    }
    // Clicks an edit beside the grid and types over what it holds.
    static void TypeIntoEdit(QLineEdit* edit, const QString& text) {
        ClickAsUser(edit, edit->rect().center());
        GridUser::Settle();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        GridUser::Settle();
    }
    // The first column of the first row in the property file, read after the program ended (:p
    // is the period).
    Variant StoredInPropertyFile(const std::string& sql) {
        TDAODatabase db("dbLaeser");
        db.DatabaseName = PropertyFile();
        db.Open();
        TDAOQuery q;
        q.SetDatabase(&db);
        q.SetSQL(sql);
        if (sql.find(":p") != std::string::npos) {
            q.ParamByName("p").SetAsInteger(period);
        }
        q.Open();
        Variant v = q.IsEmpty() ? Variant() : q.Fields(0).Value();
        q.Close();
        db.Close();
        return v;
    }
    // Leaves the node, comes back to it and ends the program.
    void LeaveComeBackAndExit(int node) {
        ASSERT_TRUE(LeaveNode());
        ASSERT_NE(OpenNode(node), nullptr);
        ASSERT_TRUE(LeaveNode());
        ASSERT_NO_FATAL_FAILURE(ExitEvledger());
    }

    int period = 0;
    TKvChildDetailForm* page = nullptr;
    std::unique_ptr<GridUser> user;
};

constexpr int AmmoniaNode = 14;

// 1000 kg of ammonia hold 820 kg N; the amount is left with Tab, or by a click into the grid.
TEST_F(TypedThrough, TheAmmoniaAmountIsStoredWithItsNitrogen) {
    for (const bool byTab : {true, false}) {
        SCOPED_TRACE(byTab ? "Tab" : "a click into the grid");
        if (!form) {
            ASSERT_NO_FATAL_FAILURE(StartEvledger());
            ASSERT_NO_FATAL_FAILURE(ShowRegistration());
        }
        auto* ammonia = dynamic_cast<TfrmAmmoniakTilHalm*>(OpenNode(AmmoniaNode));
        ASSERT_NE(ammonia, nullptr);
        const QString typed = byTab ? "1000" : "2000";
        TypeIntoEdit(ammonia->edtMaengde, typed);
        if (byTab) {
            QTest::keyClick(ammonia->edtMaengde, Qt::Key_Tab);
        } else {
            TKvTableGrid& grid = *page->grdChildDetail();
            ClickAsUser(&grid,
                        grid.CellRect(grid.ColOfIdx(0), grid.TitleRows() + grid.DataRows() - 1).center());
        }
        GridUser::Settle();
        EXPECT_EQ(ammonia->edtKgN->Text(), byTab ? "820" : "1640");
        EXPECT_TRUE(QApplication::focusWidget() && QApplication::focusWidget()->isVisible())
            << "the focus went to a control the user cannot see";
        ASSERT_NO_FATAL_FAILURE(LeaveComeBackAndExit(AmmoniaNode));
        EXPECT_EQ(
            StoredInPropertyFile("SELECT f_amh_maengde_kg FROM tbl_ammoniak_halm WHERE f_amh_per_id = :p")
                .AsString(),
            typed.toStdString());
        EXPECT_EQ(
            StoredInPropertyFile("SELECT f_amh_kg_n FROM tbl_ammoniak_halm WHERE f_amh_per_id = :p").AsInt(),
            byTab ? 820 : 1640);
    }
}

constexpr int FixationNode = 15, DepositionNode = 16, WasteNode = 40;

// The deposition of P and Mg takes one decimal: the demo municipality's 0,2 kg P and 1,5 kg Mg show
// as they are, an edit left as it was writes nothing, and 0,4 typed is stored as 0,4.
TEST_F(TypedThrough, TheDepositionOfPAndMgKeepsItsDecimal) {
    auto* deposition = dynamic_cast<TfrmRegistreringDepositionVanding*>(OpenNode(DepositionNode));
    ASSERT_NE(deposition, nullptr);
    auto* p = qobject_cast<QLineEdit*>(deposition->Rate(1));
    auto* mg = qobject_cast<QLineEdit*>(deposition->Rate(3));
    EXPECT_EQ(p->text().toStdString(), "0,2");
    EXPECT_EQ(mg->text().toStdString(), "1,5");
    const std::string where = " FROM tbl_deposition WHERE f_ded_per_id = :p";
    ClickAsUser(p, p->rect().center());
    QTest::keyClick(p, Qt::Key_Tab);
    GridUser::Settle();
    TypeIntoEdit(mg, "0,4");
    QTest::keyClick(mg, Qt::Key_Tab);
    GridUser::Settle();
    EXPECT_EQ(log, std::vector<std::string>{});
    ASSERT_NO_FATAL_FAILURE(LeaveComeBackAndExit(DepositionNode));
    EXPECT_DOUBLE_EQ(StoredInPropertyFile("SELECT f_ded_kg_p_pr_ha" + where).AsFloat(), 0.2)
        << "left as it was";
    EXPECT_DOUBLE_EQ(StoredInPropertyFile("SELECT f_ded_kg_mg_pr_ha" + where).AsFloat(), 0.4);
}

// The waste lines show the unit each amount is stored in.
TEST_F(TypedThrough, TheWasteLinesShowTheirUnits) {
    ASSERT_NE(OpenNode(WasteNode), nullptr);
    TKvTableGrid& grid = *page->grdChildDetail();
    const int column = grid.ColOfIdx(ShownColumn(page, "lf_aff_enhed") - 1);
    ASSERT_GE(column, 0);
    std::vector<std::string> units;
    for (int dataNo = 1; dataNo <= page->RowRecordCount(); ++dataNo) {
        bool symbolFont = false;
        units.push_back(grid.CellText(grid.DataToRow(dataNo - 1), column, symbolFont));
    }
    EXPECT_EQ(units, (std::vector<std::string>{"l", "kg"}))
        << "the demo's waste oil in litres and film in kg";
}

// An item taken with Enter in a cell's drop-down leaves the focus in the grid, where Escape and
// Tab reach it.
TEST_F(TypedThrough, AnItemTakenFromACellsListLeavesTheFocusInTheGrid) {
    ASSERT_NE(OpenNode(WasteNode), nullptr);
    ASSERT_TRUE(Type(0, "lf_aff_affaldstype", "Spildolie"));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "no widget has the focus";
    TKvTableGrid& grid = *page->grdChildDetail();
    EXPECT_TRUE(focus == &grid || focus == grid.CurrentEditor())
        << focus->metaObject()->className() << " " << focus->objectName().toStdString();
    // Tab reaches the grid: it goes on to the next cell.
    const int column = grid.CurrentIdxNo();
    QTest::keyClick(focus, Qt::Key_Tab);
    GridUser::Settle();
    EXPECT_GT(grid.CurrentIdxNo(), column);
}

// A number pasted with Ctrl+V is read as it is typed: the point is the decimal separator, in a
// cell and in an edit alike; a text that is no number changes nothing.
TEST_F(TypedThrough, APastedNumberIsReadAsATypedOne) {
    QClipboard* clipboard = QApplication::clipboard();
    ASSERT_NE(OpenNode(FixationNode), nullptr);
    ASSERT_TRUE(user->Click(1, ShownColumn(page, "f_kvd_antal_ha")));
    ASSERT_NE(user->Editor(), nullptr);
    for (const char* pasted : {"12.5", "tolv"}) {
        clipboard->setText(pasted);
        qobject_cast<QLineEdit*>(user->Editor())->selectAll();
        user->Press(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(user->EditorText().toStdString(), "12,5") << pasted;
    }
    user->Press(Qt::Key_Tab);
    auto* deposition = dynamic_cast<TfrmRegistreringDepositionVanding*>(OpenNode(DepositionNode));
    ASSERT_NE(deposition, nullptr);
    auto* mg = qobject_cast<QLineEdit*>(deposition->Rate(3));
    ClickAsUser(mg, mg->rect().center());
    for (const char* pasted : {"2.5", "to"}) {
        clipboard->setText(pasted);
        mg->selectAll();
        QTest::keyClick(mg, Qt::Key_V, Qt::ControlModifier);
        GridUser::Settle();
        EXPECT_EQ(mg->text().toStdString(), "2,5") << pasted;
    }
    QTest::keyClick(mg, Qt::Key_Tab);
    GridUser::Settle();
    ASSERT_NO_FATAL_FAILURE(LeaveComeBackAndExit(DepositionNode));
    EXPECT_DOUBLE_EQ(StoredInPropertyFile("SELECT f_kvd_antal_ha FROM tbl_kvaelstoffiksering_detail "
                                          "WHERE f_kvd_per_id = :p")
                         .AsFloat(),
                     12.5);
    EXPECT_DOUBLE_EQ(
        StoredInPropertyFile("SELECT f_ded_kg_mg_pr_ha FROM tbl_deposition WHERE f_ded_per_id = :p")
            .AsFloat(),
        2.5);
}

// A paste gets what typing the same text gets, in a cell and in an edit: the boxes, the text that
// stands and what is stored. "1.234,5" is 1,2345 as typed, with the box of its decimals; "abc" is
// no number, each of its characters refused as its key is.
TEST_F(TypedThrough, APasteGetsWhatTypingTheSameTextGets) {
    struct Outcome {
        std::string cell, cellBoxes, edit, editBoxes, cellStored, editStored;
        bool operator==(const Outcome&) const = default;
    };
    auto enter = [&](bool paste, const char* text) {
        Outcome o;
        auto put = [&](QLineEdit* e) {
            e->selectAll();
            if (paste) {
                QApplication::clipboard()->setText(text);
                QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
            } else {
                QTest::keyClicks(e, text);
            }
            GridUser::Settle();
            return e->text().toStdString();
        };
        EXPECT_NE(OpenNode(FixationNode), nullptr);
        EXPECT_TRUE(user->Click(1, ShownColumn(page, "f_kvd_antal_ha")));
        if (auto* cell = qobject_cast<QLineEdit*>(user->Editor())) {
            o.cell = put(cell);
            user->Press(Qt::Key_Tab);
            o.cellBoxes = TakeErrors();
            // A value refused stays for correction: the line is undone.
            user->Press(Qt::Key_Escape);
            user->Press(Qt::Key_Escape);
        }
        auto* deposition = dynamic_cast<TfrmRegistreringDepositionVanding*>(OpenNode(DepositionNode));
        EXPECT_NE(deposition, nullptr);
        if (auto* mg = deposition ? qobject_cast<QLineEdit*>(deposition->Rate(3)) : nullptr) {
            ClickAsUser(mg, mg->rect().center());
            o.edit = put(mg);
            QTest::keyClick(mg, Qt::Key_Tab);
            GridUser::Settle();
            o.editBoxes = TakeErrors();
            if (!o.editBoxes.empty()) {
                // Refused: the user puts the stored figure back.
                mg->selectAll();
                QTest::keyClicks(mg, "1,5");
                QTest::keyClick(mg, Qt::Key_Tab);
                GridUser::Settle();
            }
        }
        EXPECT_TRUE(LeaveNode());
        EXPECT_NO_FATAL_FAILURE(ExitEvledger());
        o.cellStored =
            StoredInPropertyFile("SELECT f_kvd_antal_ha FROM tbl_kvaelstoffiksering_detail WHERE f_kvd_per_id = :p")
                .AsString();
        o.editStored =
            StoredInPropertyFile("SELECT f_ded_kg_mg_pr_ha FROM tbl_deposition WHERE f_ded_per_id = :p").AsString();
        return o;
    };
    bool first = true;
    for (const char* text : {"1.234,5", "abc", "99999999", "12.5"}) {
        SCOPED_TRACE(text);
        Outcome typed, pasted;
        for (Outcome* o : {&typed, &pasted}) {
            if (!first) {
                ASSERT_NO_FATAL_FAILURE(StartEvledger());
                ASSERT_NO_FATAL_FAILURE(ShowRegistration());
            }
            first = false;
            *o = enter(o == &pasted, text);
        }
        EXPECT_EQ(pasted.cellBoxes, typed.cellBoxes);
        // A value pasted into a cell is written at once: refused, with its box, the cell gets back
        // what it held; a typed one stays for correction.
        EXPECT_EQ(pasted.cell, typed.cellBoxes.empty() ? typed.cell : "8,0");
        EXPECT_EQ(pasted.edit, typed.edit);
        EXPECT_EQ(pasted.editBoxes, typed.editBoxes);
        EXPECT_EQ(pasted.cellStored, typed.cellStored);
        EXPECT_EQ(pasted.editStored, typed.editStored);
        if (std::string(text) == "1.234,5") {
            EXPECT_EQ(pasted.cellBoxes, "fejl: Kolonnen \"ha\" tager højst én decimal\n");
            EXPECT_EQ(pasted.editBoxes, "fejl: Feltet tager højst én decimal\n");
        }
        if (std::string(text) == "99999999") {
            EXPECT_EQ(pasted.cellBoxes, "fejl: Tallet er uden for det tilladte værdiområde\n");
        }
    }
}

constexpr int InstallationsNode = 3;

// Each kind of technical installation offers, in every text column, the texts of the column's
// group of the demo norm set.
TEST_F(TypedThrough, EveryListOfTheInstallationsOffersItsTexts) {
    const struct {
        int kind;
        std::vector<std::pair<std::string, QString>> columns; // the column, a text of its group
    } kinds[] = {
        {0, {{"lf_oah_tek_type_id", "Gyllebeholder"}, {"lf_oah_anl_overdaekn_id", "Teltoverdækning"}}},
        {1,
         {{"lf_sva_tek_spildevandstype_id", "Husspildevand"},
          {"lf_sva_anl_anlaeg_id", "Samletank"},
          {"lf_sva_anl_bortledn_id", "Offentlig kloak"}}},
        {2,
         {{"lf_frp_tek_type_id", "Vaskeplads"},
          {"lf_frp_anl_befaestn_id", "Beton"},
          {"lf_frp_anl_bortledn_id", "Opsamlingstank"}}},
        {3,
         {{"lf_bst_tek_type_id", "Overjordisk tank"},
          {"lf_bst_anl_placerin_id", "Under tag"},
          {"lf_bst_anl_optankpl_id", "Tæt belægning med afløb"}}},
        {4, {{"lf_via_tek_type_id", "Boring"}, {"lf_via_anl_id", "Markvanding"}}},
        {5,
         {{"lf_sal_tek_type_id", "Kostald"},
          {"lf_sal_tek_husdyrgdn_id", "Gylle"},
          {"lf_sal_tek_ventilation_id", "Naturlig ventilation"}}},
    };
    ASSERT_NE(OpenNode(InstallationsNode), nullptr);
    for (const auto& k : kinds) {
        ASSERT_TRUE(ChooseList(*page, k.kind));
        for (const auto& [column, text] : k.columns) {
            SCOPED_TRACE(column);
            EXPECT_TRUE(Type(0, column, text));
        }
        // The line is undone: the cell, then the line.
        user->Press(Qt::Key_Escape);
        user->Press(Qt::Key_Escape);
    }
}

// Every page as the user sees it inside the main form, at 100 % and at 125 %: nothing overlaps,
// no caption is cut or empty.
TEST_F(TypedThrough, EveryPageInsideTheMainFormPassesTheLayoutCheck) {
    ASSERT_TRUE(fontDpiPinned);
    kvtest::AtEachScale([&](int percent) {
        if (percent != 100) {
            // The program is made again at the scaling, as it starts on such a screen.
            ASSERT_NO_FATAL_FAILURE(ExitEvledger());
            ASSERT_NO_FATAL_FAILURE(StartEvledger());
            ASSERT_NO_FATAL_FAILURE(ShowRegistration());
        }
        // A screen of 1024 by 768 at the scaling's dots per inch, the window taking all of it.
        form->setWindowState(Qt::WindowNoState);
        form->resize(ScaleSize(1024), ScaleSize(768));
        GridUser::Settle();
        for (int node = 0; node < AreaNodeCount; ++node) {
            const TAreaNode& area = AreaNodes()[std::size_t(node)];
            if (area.PageKind < 0) {
                continue;
            }
            SCOPED_TRACE(area.Text);
            ASSERT_TRUE(ClickNode(node));
            char name[40];
            std::snprintf(name, sizeof name, "evledger_main_node%02d.png", node);
            kvtest::SaveCheckedPicture(form, KV_EV_RENDER_DIR, kvtest::PictureAtScale(name, percent));
        }
    });
}

// The test's name for a line.
std::string LineName(const ::testing::TestParamInfo<TypedLine>& line) {
    return line.param.name;
}

// Every list of every page typed through as the user does: the line of the pages' table typed into
// the empty line (a drop-down's first item taken where the line names a norm of its own), the node
// left and come back to, the program ended; the property file holds the line with what was typed.
class EveryPage : public TypedThrough, public ::testing::WithParamInterface<TypedLine> {
protected:
    // Opens the line's page and list.
    void OpenLine(const TypedLine& line) {
        ASSERT_NE(OpenNode(line.node, line.subPage), nullptr);
        if (line.list >= 0) {
            ASSERT_TRUE(ChooseList(*page, line.list));
        }
    }
    // The lines of the period in the line's table, in the property file or the work copy.
    int LinesIn(const std::filesystem::path& file, const TypedLine& line) {
        TDAODatabase db("dbTaeller");
        db.DatabaseName = file;
        db.Open();
        TDAOQuery q;
        q.SetDatabase(&db);
        q.SetSQL("SELECT COUNT(*) FROM " + line.table + " WHERE " + line.periodColumn + " = :p");
        q.ParamByName("p").SetAsInteger(period);
        q.Open();
        const int n = q.Fields(0).AsInteger();
        q.Close();
        db.Close();
        return n;
    }
};

TEST_P(EveryPage, ALineTypedIsThereAfterANodeChangeAndInThePropertyFileAfterTheEnd) {
    const TypedLine& line = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenLine(line));
    const int before = LinesIn(form->dmEvMain()->WorkPropertyDbName, line);
    std::vector<std::pair<std::string, std::string>> typed; // column, text typed into it
    // A cell the line's earlier choices keep closed is tried again after the others; one the demo
    // norm chosen locks stays as the norm has it.
    std::vector<TypedCell> pending = line.cells;
    int lineNo = 0; // the line's record once it has one; 0: the empty line
    for (int pass = 0; pass < 2 && !pending.empty(); ++pass) {
        std::vector<TypedCell> closed;
        for (std::size_t i = 0; i < pending.size(); ++i) {
            const TypedCell& c = pending[i];
            SCOPED_TRACE(c.field);
            const int column = ShownColumn(page, c.field);
            ASSERT_GT(column, 0);
            TKvTableGrid& grid = *page->grdChildDetail();
            TDataSet* lines = page->DetailCDS();
            // The grid enters its empty line by itself when it gets a cell there: that is the line.
            if (lineNo == 0 && lines && lines->State() == TDataSetState::dsInsert) {
                lineNo = grid.CurrentDataNo();
            }
            const int dataNo = lineNo;
            const int row = dataNo == 0 ? grid.DataRows() - 1 : grid.DataToRow(dataNo - 1);
            if (!grid.CellEditable(row, grid.ColOfIdx(column - 1))) {
                closed.push_back(c);
                continue;
            }
            // The first click into a page that is not active yet makes it the active one, and a
            // new line may take another place in the grid's order: the cell is clicked again there.
            // The empty line of a page that has lines opens at its first column only: the cell
            // waits for the second pass.
            bool clicked = user->Click(dataNo, column);
            if (!clicked) {
                const bool inserting = lines && lines->State() == TDataSetState::dsInsert;
                clicked = user->Click(inserting ? grid.CurrentDataNo() : dataNo, column);
            }
            if (!clicked && pass == 0) {
                closed.push_back(c);
                continue;
            }
            // Where a click does not take the user to the cell, the arrow keys of the line do.
            const int target = grid.ColOfIdx(column - 1);
            for (int step = 0; !clicked && step < grid.ColCount() && grid.CurrentCol() != target; ++step) {
                user->Press(grid.CurrentCol() < target ? Qt::Key_Right : Qt::Key_Left);
            }
            ASSERT_EQ(grid.CurrentCol(), target);
            ASSERT_EQ(grid.CurrentDataNo(), lineNo == 0 ? grid.CurrentDataNo() : lineNo);
            ASSERT_NE(user->Editor(), nullptr);
            if (auto* list = qobject_cast<QComboBox*>(user->Editor())) {
                // The demo norm set's texts are its own: the item the line names; else what an
                // earlier choice of the line put there, or the first norm (not the empty item,
                // nor one to be written in).
                QString item = QString::fromStdString(c.typed);
                if (list->findText(item) < 0 && !list->currentText().trimmed().isEmpty()) {
                    continue;
                }
                for (int k = 0; list->findText(item) < 0 && k < list->count(); ++k) {
                    const QString norm = list->itemText(k);
                    if (!norm.trimmed().isEmpty() && !norm.startsWith('(')) {
                        item = norm;
                    }
                }
                ASSERT_TRUE(user->Choose(item)) << item.toStdString();
            } else {
                user->TypeOver(QString::fromStdString(c.typed));
                typed.emplace_back(c.field, c.typed);
                user->Press(i + 1 < pending.size() ? Qt::Key_Right : Qt::Key_Tab);
            }
            lineNo = grid.CurrentDataNo();
            ASSERT_GE(lineNo, 1);
        }
        pending = closed;
    }
    EXPECT_EQ(TakeErrors(), "");
    ASSERT_TRUE(LeaveNode());
    EXPECT_EQ(TakeErrors(), "") << "on leaving the node";
    ASSERT_NO_FATAL_FAILURE(OpenLine(line));
    EXPECT_EQ(page->RowRecordCount(), before + 1) << "the line is there when the user comes back";
    ASSERT_TRUE(LeaveNode());
    ASSERT_NO_FATAL_FAILURE(ExitEvledger());
    EXPECT_EQ(LinesIn(PropertyFile(), line), before + 1);
    // The typed figures and texts of the newest line, where the table stores them as typed.
    for (const StoredValue& v : line.stored) {
        for (const auto& [field, text] : typed) {
            const std::string select = "SELECT " + field + " FROM " + line.table + " WHERE ";
            if (v.query.rfind(select, 0) != 0 || v.expected.AsString() != Variant::Text(text).AsString()) {
                continue;
            }
            const Variant got =
                StoredInPropertyFile(select + line.periodColumn + " = :p ORDER BY rowid DESC");
            EXPECT_EQ(got.AsString(), v.expected.AsString()) << field;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TheTree, EveryPage, ::testing::ValuesIn(TypedLines()), LineName);

// How the user undoes what he did in a cell.
struct Undo {
    const char* name;
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
};
const Undo Undos[] = {
    {"Escape", {{Qt::Key_Escape, {}}}},
    {"Escape twice", {{Qt::Key_Escape, {}}, {Qt::Key_Escape, {}}}},
    {"Fortryd linie", {{Qt::Key_Z, Qt::ControlModifier}}},
};

// Every list column of every page: an item chosen in a line's cell and undone, in a line there is
// and in the empty line below, with Escape, Escape twice and "Fortryd linie". The cell shows what
// it held, and once the node is left the property holds the lines it held, no more and unchanged.
class EveryList : public EveryPage {
protected:
    // The period's rows of the line's table, every column.
    std::vector<std::string> Rows(const TypedLine& line) {
        return RowTexts(form->dmEvMain()->dbEvEjendom, "SELECT * FROM " + line.table + " WHERE " + line.periodColumn +
                                                           " = " + std::to_string(period) + " ORDER BY rowid");
    }
    // The cell of record dataNo (0: the empty line) made current with a click, and with the arrow
    // keys where a click does not reach it.
    bool Reach(int dataNo, int column) {
        TKvTableGrid& grid = *page->grdChildDetail();
        if (user->Click(dataNo, column)) {
            return true;
        }
        const int target = grid.ColOfIdx(column - 1);
        for (int step = 0; step < grid.ColCount() && grid.CurrentCol() != target; ++step) {
            user->Press(grid.CurrentCol() < target ? Qt::Key_Right : Qt::Key_Left);
        }
        return grid.CurrentCol() == target;
    }
    // What the grid shows in the current cell.
    std::string ShownInCell() const {
        TKvTableGrid& grid = *page->grdChildDetail();
        bool symbolFont = false;
        return grid.CellText(grid.CurrentRow(), grid.CurrentCol(), symbolFont);
    }
};

TEST_P(EveryList, AChoiceUndoneIsShownAsItWasAndStoresNothing) {
    const TypedLine& line = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenLine(line));
    std::vector<std::string> lists;
    for (int column = 1; const TField* f = page->ColumnField(column); ++column) {
        if (f->FieldKind() == TFieldKind::fkLookup) {
            lists.push_back(f->FieldName());
        }
    }
    int tried = 0;
    for (const std::string& list : lists) {
        for (const Undo& undo : Undos) {
            for (const bool emptyLine : {false, true}) {
                SCOPED_TRACE(list + ", " + undo.name + (emptyLine ? ", the empty line" : ", the first line"));
                ASSERT_NO_FATAL_FAILURE(OpenLine(line));
                const int dataNo = emptyLine ? 0 : 1;
                if (!emptyLine && page->RowRecordCount() == 0) {
                    continue;
                }
                const int column = ShownColumn(page, list);
                if (!Reach(dataNo, column)) {
                    continue; // a column the line's earlier choices open
                }
                auto* box = qobject_cast<QComboBox*>(user->Editor());
                if (!box) {
                    continue; // not open for a choice in this line
                }
                const std::string shown = ShownInCell();
                QString item;
                for (int k = 0; item.isEmpty() && k < box->count(); ++k) {
                    const QString text = box->itemText(k);
                    if (!text.trimmed().isEmpty() && !text.startsWith('(') && text.toStdString() != shown) {
                        item = text;
                    }
                }
                if (item.isEmpty()) {
                    continue; // nothing else to choose
                }
                const std::vector<std::string> before = Rows(line);
                ASSERT_TRUE(user->Choose(item)) << item.toStdString();
                for (const auto& [key, modifiers] : undo.keys) {
                    user->Press(key, modifiers);
                }
                ++tried;
                if (!emptyLine) {
                    EXPECT_EQ(ShownInCell(), shown);
                }
                ASSERT_TRUE(LeaveNode());
                EXPECT_EQ(Rows(line), before);
                TakeErrors();
            }
        }
    }
    EXPECT_GT(tried, 0) << "no list column of the page took a choice";
}

// The lines of the pages that have a list column: a cell of the line is chosen from one.
std::vector<TypedLine> LinesWithAList() {
    std::vector<TypedLine> lines;
    for (const TypedLine& line : TypedLines()) {
        if (std::any_of(line.cells.begin(), line.cells.end(),
                        [](const TypedCell& c) { return c.field.rfind("lf_", 0) == 0; })) {
            lines.push_back(line);
        }
    }
    return lines;
}

INSTANTIATE_TEST_SUITE_P(TheTree, EveryList, ::testing::ValuesIn(LinesWithAList()), LineName);

constexpr int ElectricityNode = 34;

// Return writes the cell and keeps its editor open; the undo after it still brings back the value
// the line had before the edit, in the cell and in the property, without a box: Escape, Escape
// twice and "Fortryd linie", also once the line's next cell was written too.
TEST_F(TypedThrough, AnUndoAfterReturnBringsBackTheLinesValueFromBeforeTheEdit) {
    const std::string field = "f_eed_elforbrug_registr_kwh", next = "f_eed_forbrug_privat_kwh";
    auto stored = [&](const std::string& column) {
        TDAOQuery q;
        q.SetDatabase(&form->dmEvMain()->dbEvEjendom);
        q.SetSQL("SELECT " + column + " FROM tbl_forbrug_el_detail WHERE f_eed_per_id = :p ORDER BY f_eed_id");
        q.ParamByName("p").SetAsInteger(period);
        q.Open();
        return q.Fields(0).AsString();
    };
    const std::string before = stored(field), nextBefore = stored(next);
    for (const bool alsoNext : {false, true}) {
        for (const Undo& undo : Undos) {
            SCOPED_TRACE(std::string(undo.name) + (alsoNext ? ", the next cell written too" : ""));
            if (alsoNext && undo.keys.size() < 2 && undo.keys.front().first == Qt::Key_Escape) {
                continue; // Escape once undoes the cell the user is in
            }
            ASSERT_NE(OpenNode(ElectricityNode), nullptr);
            ASSERT_TRUE(user->Click(1, ShownColumn(page, field)));
            const QString shown = user->EditorText();
            user->TypeOver(QString::number(std::stoi(before) + 1000));
            user->Press(Qt::Key_Return);
            ASSERT_NE(user->Editor(), nullptr) << "Return keeps the cell open";
            if (alsoNext) {
                // More private use than the line registered before: undone cell by cell, the line
                // would pass through a use the page refuses.
                user->Press(Qt::Key_Tab);
                user->TypeOver(QString::number(std::stoi(before) + 500));
                user->Press(Qt::Key_Return);
            }
            for (const auto& [key, modifiers] : undo.keys) {
                user->Press(key, modifiers);
            }
            ASSERT_TRUE(user->Click(1, ShownColumn(page, field)));
            EXPECT_EQ(user->EditorText(), shown);
            ASSERT_TRUE(LeaveNode());
            EXPECT_EQ(stored(field), before);
            EXPECT_EQ(stored(next), nextBefore);
        }
    }
    EXPECT_EQ(TakeErrors(), "");
}

} // namespace
} // namespace kv
