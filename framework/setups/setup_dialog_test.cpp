// The setup dialog: the name rule of saving, saving over the selected entry, OK without setups,
// the list's size, choosing, deleting the current setup and Cancel.
#include "framework/setups/setup_dialog.h"

#include <QListWidget>

#include "framework/controls/kv_button.h"
#include "framework/controls/kv_edit_text.h"
#include "framework/controls/kv_list_box.h"
#include "framework/setups/named_setup_test_support.h"
#include "framework/testing/when_shown.h"

namespace kv {
namespace {

// Show drives each modal dialog through a callback that runs while ShowModal is blocking, so the
// callback has to end by closing the dialog, with OK or Cancel, or the test would hang.
class SetupDialogTest : public test::NamedSetupTest {
protected:
    void Store(const char* name, const std::string& text) {
        TSetupStore store(Identity());
        store.Text = text;
        // ASSERT_TRUE in a helper returns from the helper alone; the calling test runs on after a
        // failed save.
        ASSERT_TRUE(store.StoreSetup(name));
    }

    // Shows the dialog over store modally and runs answer once it is up; the dialog's result.
    int Show(TSetupStore& store, const std::function<void(TSetupDialog&)>& answer) {
        TSetupDialog dialog(nullptr, store);
        // Registered before ShowModal, which does not return until the dialog is closed. The cast
        // is unchecked and relies on the class name given here.
        kvtest::WhenShown("TSetupDialog",
                          [&](QWidget* window) { answer(*static_cast<TSetupDialog*>(window)); });
        return dialog.ShowModal();
    }
};

TEST_F(SetupDialogTest, SavingRefusesOtherCharactersAndAnEmptyNameTakesTheSelectedEntry) {
    Store("Min", "gammel");
    TSetupStore store(Identity());
    store.Mode = TSetupStore::ModeSaveAs;
    store.Text = "ny";
    bool stayedOpen = false;
    const int result = Show(store, [&](TSetupDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Gem opsætning som");
        // The hyphen is neither letter nor digit, so OK answers with a box and leaves the dialog
        // up.
        dialog.ftName->SetText(QStringLiteral("a-b"));
        dialog.btnOk->Click();
        // Read inside the callback, since the dialog is destroyed when Show returns.
        stayedOpen = dialog.isVisible() && dialog.ModalResult() == mrNone;
        dialog.ftName->SetText(QStringLiteral("   "));
        dialog.lbOpsaetninger->setCurrentRow(0);
        // Emptied after the row is selected, so the name OK uses can come from nowhere but the
        // list.
        dialog.ftName->SetText(QString());
        dialog.btnOk->Click();
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(store.Name, "Min");
    // The test never calls StoreSetup with the new text: the dialog's OK does the saving.
    EXPECT_EQ(StoredText("Min"), "ny");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "Navnet på opsætningen må kun bestå af store og små bogstaver samt cifre"}));
}

TEST_F(SetupDialogTest, WithoutSetupsOkIsDisabledAndTheListIsFiveRowsHigh) {
    for (int mode : {TSetupStore::ModeChoose, TSetupStore::ModeDelete}) {
        TSetupStore store(Identity());
        store.Mode = mode;
        Show(store, [&](TSetupDialog& dialog) {
            EXPECT_FALSE(dialog.btnOk->isEnabled());
            EXPECT_FALSE(dialog.ftName->isVisible());
            // No setups gives the lower bound of 5 rows, here 15 pixels each: 5 * 15 = 75.
            EXPECT_EQ(dialog.lbOpsaetninger->height(), 75);
            EXPECT_EQ(dialog.height(), 145);
            dialog.btnAnnuller->Click();
        });
    }
    // 7 lies within 5..30 and is kept; 40 is cut to 30.
    EXPECT_EQ(TSetupDialog::ListRows(7), 7);
    EXPECT_EQ(TSetupDialog::ListRows(40), 30);
}

TEST_F(SetupDialogTest, ChoosingLoadsTheTextAndTheCurrentSetupCannotBeDeleted) {
    Store("Bred", "bred tekst");
    Store("Smal", "smal tekst");
    TSetupStore chooser(Identity());
    chooser.Mode = TSetupStore::ModeChoose;
    // Name preselects the entry to show; choosing another row then replaces it.
    chooser.Name = "Smal";
    EXPECT_EQ(Show(chooser,
                   [&](TSetupDialog& dialog) {
                       EXPECT_EQ(dialog.windowTitle().toStdString(), "Vælg opsætning");
                       EXPECT_EQ(dialog.lbOpsaetninger->currentItem()->text().toStdString(), "Smal");
                       dialog.lbOpsaetninger->setCurrentRow(0);
                       dialog.btnOk->Click();
                   }),
              mrOk);
    EXPECT_EQ(chooser.Name, "Bred");
    EXPECT_EQ(chooser.Text, "bred tekst");

    TSetupStore deleter(Identity());
    deleter.Mode = TSetupStore::ModeDelete;
    // CurrentName is what makes the deletion refused; Name is set to the same setup so that OK
    // aims at it.
    deleter.CurrentName = "Bred";
    deleter.Name = "Bred";
    Show(deleter, [&](TSetupDialog& dialog) {
        dialog.btnOk->Click();
        // A refused deletion keeps the dialog open, so Cancel is needed to end the modal loop.
        EXPECT_TRUE(dialog.isVisible());
        dialog.btnAnnuller->Click();
    });
    EXPECT_EQ(StoredText("Bred"), "bred tekst");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Det er ikke muligt at slette den aktuelle opsætning"}));
}

} // namespace
} // namespace kv
