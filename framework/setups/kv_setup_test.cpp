// A form's named setups: the text its grids make, a setup saved and chosen again, the default
// layout, a setup the grid rejects, the start setup, the size limit and the combo box.
#include "framework/setups/kv_setup.h"

#include <QApplication>
#include <QLineEdit>

#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_form_panel.h"
#include "framework/grids/table_grid_test_support.h"
#include "framework/setups/named_setup_test_support.h"
#include "framework/setups/setup_dialog.h"
#include "framework/testing/when_shown.h"

namespace kv {
namespace {

// Drives a TKvSetup against a real table grid on a form, with the setups stored in the fixture's
// database. The tests change a column width, save or select a setup, and compare the grid's own
// text before and after, so a restored layout shows as equal strings. The grid's user data goes
// out through userData and comes back into applied, which shows what a selection handed over.
// Message boxes are answered by their defaults and read with Boxes(), and a name picked in the
// combo box takes effect once the posted message is processed.
class FormSetupTest : public test::NamedSetupTest {
protected:
    // The base comes first because it supplies the database and the current user. Help contexts,
    // handlers and rows are in place before the TKvSetup is made, since it works from the form it
    // is given.
    void SetUp() override {
        NamedSetupTest::SetUp();
        helper = std::make_unique<kvtest::TableGridOnForm>();
        helper->form->SetHelpContext(100);
        helper->grid->SetHelpContext(5);
        // Reads userData at the time of the call, so a test can change the text after SetUp.
        helper->grid->OnGetUserData = [this](std::string& text) { text = userData; };
        helper->grid->OnSetUserData = [this](const std::string& text) { applied.push_back(text); };
        helper->Numbered(3);
        helper->Show();
        setup = std::make_unique<TKvSetup>(Module, 3, helper->form.get());
    }
    // The setup object goes before the form, whose plain pointer it keeps, and both go before the
    // base disconnects the database.
    void TearDown() override {
        setup.reset();
        helper.reset();
        NamedSetupTest::TearDown();
    }

    // Builds the string from the returned length, so the result does not depend on a terminating
    // zero in the buffer.
    std::string GridText() {
        std::vector<char> buffer(7000);
        const int n = helper->grid->GetSetupText(buffer.data(), static_cast<int>(buffer.size()));
        return std::string(buffer.data(), static_cast<size_t>(n));
    }

    std::unique_ptr<kvtest::TableGridOnForm> helper;
    std::unique_ptr<TKvSetup> setup;
    std::string userData = "mine data";
    std::vector<std::string> applied;
};

TEST_F(FormSetupTest, TheTextIsTheHeaderThenEachGridsTextAndUserData) {
    EXPECT_EQ(setup->GridCount(), 1);
    // 105 is the form's help context 100 plus the grid's 5.
    EXPECT_EQ(setup->Identity().ContextNumber, 105);
    std::string text;
    ASSERT_TRUE(setup->WriteSetupText(text));
    const std::string own = GridText();
    // The 79 header characters are the grid count (1), ten length cells with a leading semicolon
    // (50), a closing semicolon (1), the split bar count with its semicolon (2) and five bar cells
    // with theirs (25).
    ASSERT_EQ(text.size(), 79 + own.size() + userData.size());
    EXPECT_EQ(text[0], '1');
    char cells[32];
    std::snprintf(cells, sizeof cells, ";%04zu;%04zu;", own.size(), userData.size());
    EXPECT_EQ(text.substr(1, 11), cells);
    // Eight zero cells are the length pairs of the four unused grid places, as MaxGrids is 5.
    EXPECT_EQ(text.substr(11, 41), ";0000;0000;0000;0000;0000;0000;0000;0000;");
    EXPECT_EQ(text.substr(79), own + userData);
    // A form without setup grids: the header alone.
    TKvBasisForm bare;
    TKvSetup none(Module, 3, &bare);
    EXPECT_EQ(none.Identity().ContextNumber, -1);
    ASSERT_TRUE(none.WriteSetupText(text));
    EXPECT_EQ(text, "0" + EmptySetupHeader().substr(1));
}

TEST_F(FormSetupTest, ASavedSetupIsChosenAgainAndStartsTheFormNextTime) {
    helper->grid->SetColumnWidth(2, 99);
    const std::string wide = GridText();
    setup->SaveSetup("Bred");
    helper->grid->SetColumnWidth(2, 40);
    ASSERT_NE(GridText(), wide);
    EXPECT_TRUE(setup->SelectSetup("Bred", false));
    EXPECT_EQ(GridText(), wide);
    // One entry only: saving reads the user data, and just the selection hands it back to the
    // grid.
    EXPECT_EQ(applied, (std::vector<std::string>{"mine data"}));
    EXPECT_EQ(setup->CurrentName(), "Bred");
    // The form opened anew: its start setup is the last used one.
    helper->grid->SetColumnWidth(2, 40);
    TKvSetup reopened(Module, 3, helper->form.get());
    reopened.LoadStartSetup(nullptr);
    EXPECT_EQ(GridText(), wide);
    EXPECT_EQ(reopened.CurrentName(), "Bred");
    // A name that is not stored changes nothing.
    EXPECT_TRUE(setup->SelectSetup("Ingen", false));
    EXPECT_EQ(setup->CurrentName(), "Bred");
}

TEST_F(FormSetupTest, StarResetsTheGridsAndARejectedSetupIsKeptOnNo) {
    const std::string design = GridText();
    helper->grid->SetColumnWidth(2, 99);
    ASSERT_NE(GridText(), design);
    TSetupStore store(setup->Identity());
    store.Text = "*";
    ASSERT_TRUE(store.StoreSetup("Standard"));
    std::string text = EmptySetupHeader();
    text[0] = '1';
    // Characters 2 to 5 are the first grid's length cell. It says 4 to match the four bytes
    // appended below, so the lengths agree and it is the grid that turns its part down.
    text.replace(2, 4, "0004");
    text += "2\xA4xy";
    store.Text = text;
    ASSERT_TRUE(store.StoreSetup("Fejl"));
    // Empties the collected boxes, so that those read further down come from the two selections.
    Boxes();
    EXPECT_TRUE(setup->SelectSetup("Standard", false));
    EXPECT_EQ(GridText(), design);
    // Resetting to the design also hands the grid an empty user data text.
    EXPECT_EQ(applied, (std::vector<std::string>{""}));
    // The selection counts as done even though the grid rejected its part; the user is only asked
    // whether to delete the setup.
    EXPECT_TRUE(setup->SelectSetup("Fejl", false));
    EXPECT_EQ(setup->CurrentName(), "Fejl");
    const std::vector<std::string> shownBoxes = Boxes();
    ASSERT_FALSE(shownBoxes.empty());
    EXPECT_EQ(shownBoxes.back(), "Slet opsætning: Fejl ?");
    EXPECT_EQ(StoredRows("Fejl").size(), 1u); // batch mode answers Nej
}

TEST_F(FormSetupTest, TheSplitBarsGoIntoTheTextAndOnlyTheFormsOwnAreSetFromIt) {
    // Two rubber panels side by side in a rubber panel: the form's one split bar.
    TKvBasisForm form;
    form.resize(228, 124);
    auto* panel = new TKvRubberFormPanel(&form);
    panel->setObjectName("Panel");
    panel->setGeometry(20, 20, 200, 100);
    // A ends at x 95 and B begins at 105; the gap of 10 between them is where the bar lies.
    for (const auto& [name, bounds] : {std::pair{"A", QRect(0, 10, 95, 90)}, {"B", QRect(105, 0, 95, 100)}}) {
        auto* side = new TKvRubberFormPanel(panel);
        side->setObjectName(name);
        side->setGeometry(bounds);
    }
    form.AfterConstruction();
    ASSERT_EQ(form.SplitbarCount(), 1);
    TKvSetup bars(Module, 3, &form);
    form.SetSplitbarPosition(1, 300);
    std::string text;
    ASSERT_TRUE(bars.WriteSetupText(text));
    // Position 52 holds the bar count and the first bar's four digits start at 54.
    EXPECT_EQ(text.substr(52, 27), "1;0300;0000;0000;0000;0000;");

    // A text made for three bars: the form's one bar takes its cell, the others are not there.
    text[52] = '3';
    // The 14 characters are three four-digit cells and the two semicolons between them, so the
    // header keeps its length.
    text.replace(54, 14, "0250;0700;0800");
    EXPECT_TRUE(bars.ApplySetupText(text));
    EXPECT_EQ(form.GetSplitbarPosition(1), 250);
    EXPECT_EQ(form.SplitbarCount(), 1);
    EXPECT_EQ(form.GetSplitbarPosition(2), 0);
    // "*" keeps the bars where they are; a text of no bars too.
    EXPECT_TRUE(bars.ApplySetupText("*"));
    EXPECT_EQ(form.GetSplitbarPosition(1), 250);
    // The count decides, not the cell: 0900 stands in the text but is not applied.
    text[52] = '0';
    text.replace(54, 4, "0900");
    EXPECT_TRUE(bars.ApplySetupText(text));
    EXPECT_EQ(form.GetSplitbarPosition(1), 250);
}

TEST_F(FormSetupTest, AnArrangementBeyond6000CharactersIsNotSaved) {
    // The user data alone fills the 6000 characters, so the header and the grid's text push the
    // whole beyond the limit.
    userData = std::string(6000, 'u');
    setup->SaveSetup("Stor");
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{"Opsætningen kan ikke gemmes, da den fylder mere end 6000 tegn"}));
    EXPECT_TRUE(StoredRows("Stor").empty());
}

TEST_F(FormSetupTest, SavingUnderASystemSetupsNameOpensSaveAs) {
    WriteSysop({Row(Module, "SYS", 105, 3, "System", 1, "*", 1, 1, 'J')}, {});
    // Dropping the buffers makes the next access build and load them anew, which brings in the
    // system setup just written.
    SetupDatabase().FreeSetupBuffers();
    bool shown = false;
    // Must be registered before SaveSetup, which opens the dialog; the click on btnAnnuller closes
    // it again.
    kvtest::WhenShown("TSetupDialog", [&](QWidget* window) {
        auto* dialog = static_cast<TSetupDialog*>(window);
        shown = dialog->Store().Mode == TSetupStore::ModeSaveAs;
        dialog->btnAnnuller->Click();
    });
    setup->SaveSetup("System");
    EXPECT_TRUE(shown);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Det er ikke muligt at overskive en system opsætning"}));
}

TEST_F(FormSetupTest, ANamePickedInTheComboBoxAppliesAfterTheComboChange) {
    helper->grid->SetColumnWidth(2, 99);
    const std::string wide = GridText();
    setup->SaveSetup("Bred");
    helper->grid->SetColumnWidth(2, 40);
    setup->SaveSetup("Smal");
    auto* combo = new TKvComboBox(helper->form.get());
    setup->SetComboBox(combo);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentIndex(), -1); // nothing applied yet
    combo->setCurrentIndex(combo->findText("Bred"));
    combo->Change();
    EXPECT_NE(GridText(), wide); // posted: not yet
    QApplication::processEvents();
    EXPECT_EQ(GridText(), wide);
    EXPECT_EQ(setup->CurrentName(), "Bred");
}

TEST_F(FormSetupTest, AGridThatRefusesItsRowChangesNothingAndTheComboComesBack) {
    helper->grid->SetColumnWidth(2, 99);
    setup->SaveSetup("Bred");
    helper->grid->SetColumnWidth(2, 40);
    setup->SaveSetup("Smal");
    // Gives the setup object a current name, which the combo box can return to after the refusal.
    ASSERT_TRUE(setup->SelectSetup("Smal", false));
    const std::string narrow = GridText();
    auto* combo = new TKvComboBox(helper->form.get());
    setup->SetComboBox(combo);
    helper->grid->EditType = gridLine;
    // Refuses the typed value, so the row cannot be posted and the selection has to stop before it
    // touches the grids.
    helper->grid->OnEntityValue = [](void*, const void*, int, bool& ok) { ok = false; };
    ASSERT_EQ(helper->grid->MoveCell(TKvEditGrid::mkGoto, 1, 1), 1);
    auto* editor = qobject_cast<QLineEdit*>(helper->grid->CurrentEditor());
    ASSERT_NE(editor, nullptr);
    editor->setText("3");
    combo->setCurrentIndex(combo->findText("Bred"));
    combo->Change();
    QApplication::processEvents();
    EXPECT_EQ(GridText(), narrow);
    EXPECT_EQ(setup->CurrentName(), "Smal");
    EXPECT_EQ(combo->currentText().toStdString(), "Smal");
}

} // namespace
} // namespace kv
