// The work-block setup: the pages a grid and a key-figure table bring, Cancel, OK giving the
// copies back, a filter text that keeps the dialog open, and every key figure chosen away.
#include "framework/setups/work_block_setup.h"

#include "datalayer/general/user_message_hooks.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_edit_text.h"
#include "framework/controls/kv_integer_max.h"
#include "framework/controls/kv_page_book.h"
#include "framework/controls/kv_real.h"
#include "framework/controls/kv_tree_view.h"
#include "framework/grids/consequence_table.h"
#include "framework/grids/table_grid_test_support.h"
#include "framework/setups/work_block_pages.h"
#include "framework/testing/when_shown.h"

namespace kv {
namespace {

// Runs the work-block setup dialog against a real table grid and a real key-figure table, each on
// its own form. SetUp defines their columns and key figures and collects error messages and filter
// events in the fixture. Run registers an answer that works in the dialog once it shows, then
// starts the modal call, which returns when the answer has closed the dialog. The tests then read
// the result back from the grid or the table, since edits in the dialog are made on copies.
class WorkBlockSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        MessageHooks().error = [this](const std::string& text) { errors.push_back(text); };
        helper.grid->OnNewFilterDefinition = [this](QObject*) { ++newFilterDefinitions; };
        helper.columns = [](TKvGridColumnArray& gca) {
            kvtest::DefineRecordColumns(gca);
            TKvGridColumnApp& real = gca.GetItem(4).App; // "Real"
            // Limits of its own for "Real": the 250 typed for its norm maximum later is refused
            // with 0,00..100,00 in the message.
            real.OwnLimits = true;
            real.AbsMin = 0;
            real.AbsMax = 100;
            TKvGridColumnApp& fixed = gca.GetItem(3).App; // "Fast", two decimals
            // The 500 here turns up as 50000 in the fixed-point edit, which counts in hundredths.
            fixed.OwnLimits = true;
            fixed.AbsMin = 0;
            fixed.AbsMax = 500;
        };
        helper.Numbered(3);
        helper.Show();
        keys.grid->OnGetTypeDef = [](TKvKeyNumberArray& kna) {
            kna.DefineGroup(1, "Kvælstof");
            kna.DefineKeyNumber(11, "N i alt");
            kna.DefineGroup(2, "Fosfor");
            kna.DefineKeyNumber(21, "P i alt");
        };
        keys.grid->OnGetData = [](int, int, TKvKeyNumberDatArray& data) { data.Clear(); };
        keys.Show([] {});
    }
    // The error hook captures this fixture, so it has to go before the fixture does; a message
    // raised later would write into a destroyed vector.
    void TearDown() override { ResetMessageHooks(); }

    // Builds the dialog without showing it and keeps the names of the pages that say they are
    // included. The expected lists also fix the order in which findChildren returns the pages.
    std::vector<std::string> Included(TKvCustomTableGrid* grid, TKvConsequenceTable* table, bool withFilter) {
        TKvWorkBlockSetup dialog(nullptr, grid, table, withFilter);
        std::vector<std::string> names;
        for (TKvNoteBookPage* page : dialog.KvNoteBook1->findChildren<TKvNoteBookPage*>())
            if (page->DoInclude())
                names.push_back(page->KvPageName().toStdString());
        return names;
    }

    bool Run(TKvCustomTableGrid* grid, TKvConsequenceTable* table,
             const std::function<void(TKvWorkBlockSetup&)>& answer) {
        // The answer must be registered before the modal call, which does not return until the
        // dialog is closed. The cast relies on the class name given here having picked the right
        // window.
        kvtest::WhenShown("TKvWorkBlockSetup",
                          [&](QWidget* window) { answer(*static_cast<TKvWorkBlockSetup*>(window)); });
        return ExecWorkBlockSetup(grid, table, true);
    }

    // Fetches a fresh copy from the grid, so a test sees what OK handed over and not what the
    // dialog held. In the columns set up here 3 is "Fast" and 4 is "Real".
    TKvGridColumnUsr Column(int j) {
        TKvGridColumnArray copy;
        helper.grid->GetColumns(copy);
        return copy.GetItem(j).Usr;
    }

    kvtest::TableGridOnForm helper;
    kvtest::GridOnForm<TKvConsequenceTable> keys{QRect(0, 0, 400, 200)};
    std::vector<std::string> errors;
    int newFilterDefinitions = 0;
};

TEST_F(WorkBlockSetupTest, OnlyThePagesOfWhatIsGivenAppear) {
    EXPECT_EQ(Included(helper.grid, nullptr, true), (std::vector<std::string>{"Søjle", "Filter"}));
    EXPECT_EQ(Included(helper.grid, nullptr, false), (std::vector<std::string>{"Søjle"}));
    // The filter page belongs to the grid: without one, withFilter brings no page even when it is
    // true.
    EXPECT_EQ(Included(nullptr, keys.grid, true), (std::vector<std::string>{"Nøgletal"}));
    EXPECT_EQ(Included(helper.grid, keys.grid, true),
              (std::vector<std::string>{"Søjle", "Filter", "Nøgletal"}));
}

TEST_F(WorkBlockSetupTest, CancelChangesNothingAndOkGivesTheColumnsBack) {
    ASSERT_TRUE(Column(4).Visible);
    // The last chosen column is number 11 here, hence the checks on Column(11). A failed assertion
    // leaves this lambda alone, so the click that follows it still closes the dialog.
    const auto hideLast = [](TKvWorkBlockSetup& dialog) {
        ASSERT_NE(dialog.ColumnPage(), nullptr);
        TColumnChoice& choice = dialog.ColumnPage()->Choice();
        choice.Unchoose({static_cast<int>(choice.Valgte().size()) - 1, -1});
    };
    EXPECT_FALSE(Run(helper.grid, nullptr, [&](TKvWorkBlockSetup& dialog) {
        hideLast(dialog);
        dialog.btnAnnuller->Click();
    }));
    EXPECT_TRUE(Column(11).Visible);
    EXPECT_EQ(newFilterDefinitions, 0);
    EXPECT_TRUE(Run(helper.grid, nullptr, [&](TKvWorkBlockSetup& dialog) {
        hideLast(dialog);
        dialog.btnOK->Click();
    }));
    EXPECT_FALSE(Column(11).Visible);
    // One event comes after OK although no filter was touched; hiding a column is enough.
    EXPECT_EQ(newFilterDefinitions, 1);
}

TEST_F(WorkBlockSetupTest, TheMoveButtonsMoveTheChosenColumnAndKeepItSelected) {
    EXPECT_FALSE(Run(helper.grid, nullptr, [&](TKvWorkBlockSetup& dialog) {
        TEditColsDlg* page = dialog.ColumnPage();
        ASSERT_NE(page, nullptr);
        // Looks the item up anew at each use, so that no item pointer is kept across a move.
        const auto real = [page] { return page->tvwValgte->findItems("Real", Qt::MatchExactly).front(); };
        page->tvwValgte->setCurrentItem(real());
        const int at = page->tvwValgte->indexOfTopLevelItem(real());
        // The column needs a neighbour above it, or the move up could not change its place.
        ASSERT_GT(at, 0);
        page->btnFlytop->Click();
        EXPECT_EQ(page->tvwValgte->indexOfTopLevelItem(real()), at - 1);
        EXPECT_EQ(page->tvwValgte->currentItem(), real());
        page->btnFlytned->Click();
        EXPECT_EQ(page->tvwValgte->indexOfTopLevelItem(real()), at);
        EXPECT_EQ(page->tvwValgte->currentItem(), real());
        dialog.btnAnnuller->Click();
    }));
}

TEST_F(WorkBlockSetupTest, TheColumnDetailsTakeAnEmptyWidthAsFiveAndKeepTheNormLimitsInOrder) {
    EXPECT_TRUE(Run(helper.grid, nullptr, [&](TKvWorkBlockSetup& dialog) {
        TEditColsDlg* page = dialog.ColumnPage();
        ASSERT_NE(page, nullptr);
        const QList<QTreeWidgetItem*> real = page->tvwValgte->findItems("Real", Qt::MatchExactly);
        ASSERT_EQ(real.size(), 1);
        page->tvwValgte->setCurrentItem(real.front());
        ASSERT_EQ(page->DetailColumn(), 4);
        EXPECT_TRUE(page->rNormMax->isVisible());
        page->iSojleBredde->SetText(QString());
        page->rNormMax->SetValue(20);
        bool accept = true;
        // Calls the exit handler directly, as the edit would when the focus leaves it.
        page->rNormMax->OnCanExit(accept, page->rNormMax);
        EXPECT_TRUE(accept);
        // 50 lies above the maximum of 20 just entered, so the exit is refused with the message
        // checked below.
        page->rNormMin->SetValue(50);
        page->rNormMin->OnCanExit(accept, page->rNormMin);
        EXPECT_FALSE(accept);
        dialog.btnOK->Click();
    }));
    EXPECT_EQ(errors, (std::vector<std::string>{"NormMin må ikke være større end NormMax"}));
    EXPECT_EQ(Column(4).Width, 5);
    EXPECT_EQ(Column(4).NormMax, 20);
}

TEST_F(WorkBlockSetupTest, AFixedPointColumnsLimitsAreEditedAsShownAndKeptInOrder) {
    EXPECT_TRUE(Run(helper.grid, nullptr, [&](TKvWorkBlockSetup& dialog) {
        TEditColsDlg* page = dialog.ColumnPage();
        ASSERT_NE(page, nullptr);
        // The recursive search also finds an item below the top level, which the plain search for
        // "Real" does not.
        const QList<QTreeWidgetItem*> fixed =
            page->tvwValgte->findItems("Fast", Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(fixed.size(), 1);
        page->tvwValgte->setCurrentItem(fixed.front());
        ASSERT_EQ(page->DetailColumn(), 3);
        EXPECT_TRUE(page->ifNormMax->isVisible() && page->ifNormMin->isVisible());
        EXPECT_FALSE(page->rNormMax->isVisible());
        // The limit of 500 with two decimals is held as 500 * 100 = 50000.
        EXPECT_EQ(page->ifNormMax->KvAbsMax(), 50000) << "in hundredths";
        bool accept = true;
        page->ifNormMax->SetText(QStringLiteral("20,50"));
        page->ifNormMax->OnCanExit(accept, page->ifNormMax);
        EXPECT_TRUE(accept);
        page->ifNormMin->SetText(QStringLiteral("30,00"));
        page->ifNormMin->OnCanExit(accept, page->ifNormMin);
        EXPECT_FALSE(accept) << "NormMin above NormMax";
        page->ifNormMin->SetText(QString());
        // Set back to true, so that the refusal below can come from this call and not from the one
        // before.
        accept = true;
        page->ifNormMin->OnCanExit(accept, page->ifNormMin);
        EXPECT_FALSE(accept) << "no value";
        page->ifNormMin->SetText(QStringLiteral("1,25"));
        accept = true;
        page->ifNormMin->OnCanExit(accept, page->ifNormMin);
        EXPECT_TRUE(accept);
        // Above the column's own maximum of 500. The column still ends with 20.5, so the refused
        // text is not taken over.
        page->ifNormMax->SetText(QStringLiteral("600,00"));
        EXPECT_FALSE(page->ifNormMax->CheckLimits(true));
        // The real column's edits are the real ones.
        const QList<QTreeWidgetItem*> real = page->tvwValgte->findItems("Real", Qt::MatchExactly);
        ASSERT_EQ(real.size(), 1);
        page->tvwValgte->setCurrentItem(real.front());
        EXPECT_TRUE(page->rNormMax->isVisible());
        EXPECT_FALSE(page->ifNormMax->isVisible());
        page->rNormMax->SetValue(250);
        EXPECT_FALSE(page->rNormMax->CheckLimits(true));
        dialog.btnOK->Click();
    }));
    // One message for each refusal, in order: 30,00 above 20,50, the empty minimum, 600,00 above
    // 500 and 250 above 100.
    EXPECT_EQ(errors, (std::vector<std::string>{"NormMin må ikke være større end NormMax",
                                                "Der skal angives en værdi for NormMin",
                                                "Værdien ligger udenfor det gyldige interval: 0,00..500,00",
                                                "Værdien ligger udenfor det gyldige interval: 0,00..100,00"}));
    // 20,50 is 2050 hundredths in the edit and 20.5 in the column; both limits have an exact
    // binary form, so they can be compared with EXPECT_EQ.
    EXPECT_EQ(Column(3).NormMax, 20.5) << "unscaled";
    EXPECT_EQ(Column(3).NormMin, 1.25);
}

TEST_F(WorkBlockSetupTest, AFilterTextThatBreaksTheRuleKeepsTheDialogOpen) {
    bool stayedOpen = false;
    EXPECT_TRUE(Run(helper.grid, nullptr, [&](TKvWorkBlockSetup& dialog) {
        dialog.KvNoteBook1->SelectByKvIndex(1);
        TFilterDlg* filter = dialog.FilterPage();
        ASSERT_NE(filter, nullptr);
        ASSERT_TRUE(filter->SelectColumn(2)); // an integer column
        filter->ftFilter->SetText(QStringLiteral("10<>20"));
        dialog.btnOK->Click();
        // Noted while the dialog exists, since it is gone when Run returns. mrNone means that the
        // click on OK did not end the modal call.
        stayedOpen = dialog.isVisible() && dialog.ModalResult() == mrNone;
        filter->ftFilter->SetText(QStringLiteral("10..20"));
        dialog.btnOK->Click();
    }));
    EXPECT_TRUE(stayedOpen);
    // Exactly one message: the corrected text passes without another.
    EXPECT_EQ(errors, (std::vector<std::string>{"Illegal operator; skal være .. eller <<"}));
    EXPECT_EQ(Column(2).Filter, "10..20");
}

TEST_F(WorkBlockSetupTest, EveryKeyFigureChosenAwayIsHiddenAfterOk) {
    EXPECT_TRUE(Run(nullptr, keys.grid, [&](TKvWorkBlockSetup& dialog) {
        ASSERT_NE(dialog.KeyPage(), nullptr);
        // Choosing all first makes the step after it start from a full list, whatever was chosen
        // before.
        dialog.KeyPage()->btnVaelgAlle->Click();
        dialog.KeyPage()->btnFravaelgAlle->Click();
        EXPECT_EQ(dialog.KeyPage()->tvwValgte->topLevelItemCount(), 0);
        dialog.btnOK->Click();
    }));
    TKvKeyNumberArray numbers;
    keys.grid->GetKeyNumbers(numbers);
    for (int i = 1; i <= numbers.Count(); ++i)
        EXPECT_FALSE(numbers.GetItem(i).Visible) << i;
}

} // namespace
} // namespace kv
