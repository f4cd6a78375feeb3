// The choice lists: Ids, columns and key marks, the incremental search, Escape in the open list,
// copy and paste, and the list box's change event.
#include "framework/controls/kv_combo_box.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "datalayer/general/missing_values.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/framework_test_doubles.h"
#include "framework/controls/item_columns.h"
#include "framework/controls/kv_list_box.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/test_application.h"

namespace kv {
namespace {

// Gives each test a form holding one combo box with the items Alfa, beton and Beta under Ids 1 to
// 3, nothing selected and the incremental search on. The tests drive it through key events,
// framework messages and direct calls, then compare the selection with two counters: beeps, fed by
// the framework's beep hook, and changes, fed by OnChange. Further boxes are locals parented to
// the form; they are destroyed when the test body ends, before TearDown frees the form and its
// remaining children.
class ListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook is shared by the whole framework and captures this fixture, so TearDown has to
        // reset it before the fixture goes away.
        FrameworkHooks().beep = [this] { ++beeps; };
        form = std::make_unique<kvtest::TKvBasisForm>();
        form->resize(300, 200);
        combo = new TKvComboBox(form.get());
        combo->setObjectName("Combo");
        combo->setGeometry(10, 10, 150, 22);
        combo->SetStyle(csDropDownList);
        combo->SetIncrementalSearch(true);
        combo->AddItem("Alfa", 1);
        combo->AddItem("beton", 2);
        combo->AddItem("Beta", 3);
        // A QComboBox makes the first item inserted into an empty box current, so the selection is
        // cleared to start each test from none.
        combo->setCurrentIndex(-1);
        // Set last, so that nothing done while filling the box is counted.
        combo->OnChange = [this](QObject*) { ++changes; };
    }
    void TearDown() override {
        // Frees the combo box too, as a child of the form; the combo pointer dangles from here on.
        form.reset();
        ResetFrameworkHooks();
    }

    kvtest::TestMainForm mainForm;
    std::unique_ptr<kvtest::TKvBasisForm> form;
    TKvComboBox* combo = nullptr;
    int beeps = 0;
    int changes = 0;
};

TEST_F(ListTest, WithoutASelectionTheIdIsMinusOneOrMissingInt) {
    TKvListBox list(form.get());
    list.AddItem("En", 10);
    list.AddItem("To", 20);
    // The two classes report "nothing selected" by different values, so code that handles both
    // must not test for just one of them.
    EXPECT_EQ(list.Id(), -1);
    EXPECT_EQ(combo->Id(), MissingInt);
    list.SetId(20);
    EXPECT_EQ(list.Id(), 20);
    combo->SetId(3);
    EXPECT_EQ(combo->Id(), 3);
    // Item 3 is selected at this point: an unknown Id clears the selection instead of leaving the
    // old one.
    combo->SetId(99);
    EXPECT_EQ(combo->Id(), MissingInt) << "an unknown Id selects nothing";
}

TEST_F(ListTest, TheSearchPicksTheFirstMatchInAnyCaseAndARefusedLetterChangesNothing) {
    // "B" already picks beton, which stands before Beta, and "BE" still matches it. The second
    // letter moves nothing and is counted as a change all the same, which gives 2.
    QTest::keyClicks(combo, "BE");
    EXPECT_EQ(combo->Id(), 2);
    EXPECT_EQ(combo->GetSearchText(), "BE");
    EXPECT_EQ(changes, 2) << "every accepted letter is a change while the list is closed";
    EXPECT_EQ(beeps, 0);
    // No item begins with "BEz", so the letter is dropped from the search text and the selection
    // stays on beton.
    QTest::keyClicks(combo, "z");
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(combo->Id(), 2);
    EXPECT_EQ(combo->GetSearchText(), "BE");
    QTest::keyClick(combo, Qt::Key_Backspace);
    EXPECT_EQ(combo->GetSearchText(), "B");
    QTest::keyClick(combo, Qt::Key_Delete);
    EXPECT_EQ(combo->Id(), 1) << "Delete selects the first item";
    EXPECT_EQ(combo->GetSearchText(), "");
}

TEST_F(ListTest, EscapeInTheOpenListRestoresTheSavedValueWithoutAChange) {
    combo->SetItemIndex(0);
    // Makes "Alfa" the value that Escape returns to.
    CPerform(combo, KV_SAVEDATA);
    combo->showPopup();
    combo->view()->setCurrentIndex(combo->model()->index(2, 0));
    // Moves the box itself to Beta, so that Escape has a selection to take back.
    combo->setCurrentIndex(2);
    // The key goes to the list view, not to the box, because the view receives the keyboard while
    // the list is open.
    QTest::keyClick(combo->view(), Qt::Key_Escape);
    EXPECT_EQ(combo->Id(), 1);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(combo->view()->isVisible());
}

TEST_F(ListTest, TheSearchGoesOnInTheOpenListWithoutAChange) {
    combo->showPopup();
    QTest::keyClicks(combo->view(), "be");
    EXPECT_EQ(combo->Id(), 2);
    EXPECT_EQ(combo->GetSearchText(), "be");
    // The same two letters count as two changes while the list is closed.
    EXPECT_EQ(changes, 0) << "the choice is made when the list closes";
    combo->hidePopup();
    EXPECT_EQ(combo->GetSearchText(), "") << "closing the list ends the search";
}

TEST_F(ListTest, AKeyMarkedPartIsTheDisplayTextOfTheFieldAndTheOverlay) {
    TKvComboBox marked(form.get());
    // Tabs separate the parts and the asterisk marks the one to display; without it the first
    // non-empty part, "10", would be shown. The mark itself is not part of the text.
    marked.AddItem("10\t*Kvæg\tDyr", 10);
    marked.AddItem("20\t*Svin\tDyr", 20);
    marked.SetId(20);
    EXPECT_EQ(marked.ItemDisplayText(marked.ItemIndex()), "Svin");
    marked.setEnabled(false);
    // Disabling alone is not relied on here: the message brings the overlay up to date with the
    // enabled state and the selection.
    CPerform(&marked, KV_UPDATEDISABLED);
    ASSERT_NE(marked.Overlay(), nullptr);
    EXPECT_EQ(marked.Overlay()->Text(), "Svin");
    QApplication::clipboard()->setText("Kvæg");
    // The clipboard holds just the marked part, not the whole tabbed item text, and the selection
    // moves from 20 to 10 although the box is disabled.
    marked.paste();
    EXPECT_EQ(marked.Id(), 10) << "several columns: paste finds the key text";
    marked.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), "Kvæg");
}

// A tool bar's box is disabled before its first layout: its overlay follows the edit field to
// the width the box gets.
TEST_F(ListTest, TheOverlayOfABoxDisabledBeforeItIsLaidOutCoversItsEditField) {
    for (const bool editable : {true, false}) {
        SCOPED_TRACE(editable);
        TKvComboBox box(form.get());
        box.setEditable(editable);
        box.AddItem("- Vælg arbejdsblokopsætning -", 0);
        box.SetItemIndex(0);
        // Disabled while it still has its default size, so the overlay is first placed over a
        // field of another width than the final one.
        box.setEnabled(false);
        CPerform(&box, KV_UPDATEDISABLED);
        ASSERT_NE(box.Overlay(), nullptr);
        form->show();
        box.setGeometry(4, 4, 190, 21);
        box.show();
        // Lets pending layout and resize events run before the widths are read.
        QCoreApplication::processEvents();
        // An editable box is measured by its line edit plus 2; the other has no line edit, so its
        // field is taken as the box less 20, here 190 - 20 = 170.
        const int field = editable ? box.lineEdit()->width() + 2 : box.width() - 20;
        EXPECT_EQ(box.Overlay()->width(), field);
        EXPECT_GT(box.Overlay()->width(), box.fontMetrics().horizontalAdvance("- Vælg arbejdsblokopsætning -"));
    }
}

TEST_F(ListTest, CopyWithoutSelectionIsEmptyCutBeepsAndASinglePasteMayMiss) {
    // Put there so that the empty text below proves that copy overwrote the clipboard instead of
    // leaving it alone.
    QApplication::clipboard()->setText("old");
    combo->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), "");
    combo->cut();
    EXPECT_EQ(beeps, 1);
    // The whole text must match, in any case: "BETA" finds Beta, not beton.
    QApplication::clipboard()->setText("BETA");
    combo->paste();
    EXPECT_EQ(combo->Id(), 3);
    QApplication::clipboard()->setText("Gamma");
    combo->paste();
    // One beep from cut and one from the paste of "Gamma", which matches no item.
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(changes, 0) << "paste never fires a change";
}

TEST_F(ListTest, ItemsOfMoreThanTenColumnsAreMeasuredWhole) {
    QStringList parts;
    for (int i = 1; i <= 12; ++i)
        parts << QString::number(i * 111);
    // Twelve parts, "111" to "1332", must give twelve widths, one for each.
    const std::vector<int> widths = MeasureColumns({parts.join('\t')}, QFont());
    EXPECT_EQ(widths.size(), 12U);
    // A caret marks a part as well: unmarked, the first non-empty part "a" would win.
    EXPECT_EQ(DisplayText("a\t\t^u"), "u");
    EXPECT_EQ(KeyText("a\t*b\tc", 3), "b");
    // With no mark the key is the whole item text, tab included.
    EXPECT_EQ(KeyText("a\tb", 2), "a\tb");
}

// Lines added many at a time are what they are added one at a time: ids, order and the widest,
// each list measured once before, so that the lines after are measured as they come.
TEST_F(ListTest, ItemsAddedTogetherHaveTheIdsAndWidthOfItemsAddedOneByOne) {
    const QStringList texts{"En", "Et langt stykke tekst", "To"};
    TKvListBox one(form.get());
    TKvListBox together(form.get());
    for (TKvListBox* list : {&one, &together})
        list->AddItem("Først", 7);
    const int firstWidth = one.WidestItem();
    EXPECT_EQ(together.WidestItem(), firstWidth);
    for (int i = 0; i < texts.size(); ++i)
        one.AddItem(texts[i], 8 + i);
    // The Ids count up from the given one, so the three texts get 8, 9 and 10, as in the loop
    // above.
    together.AddItems(texts, 8);
    // An empty list adds no line and its start Id goes unused; the count below stays at 4.
    together.AddItems({}, 99);
    ASSERT_EQ(together.count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(together.item(i)->text(), one.item(i)->text());
    EXPECT_EQ(together.WidestItem(), one.WidestItem());
    // Without this, two lists that both kept their first measurement would pass the comparison
    // above.
    EXPECT_GT(together.WidestItem(), firstWidth);
    for (int id : {7, 8, 9, 10}) {
        together.SetId(id);
        EXPECT_EQ(together.Id(), id);
        // Ids run from 7 in the order of adding, so Id 7 is row 0 and Id 10 is row 3.
        EXPECT_EQ(together.currentRow(), id - 7);
    }
}

TEST_F(ListTest, AListBoxTellsEverySelectionChange) {
    TKvListBox list(form.get());
    list.AddItem("En", 10);
    list.AddItem("To", 20);
    int listChanges = 0;
    list.OnChange = [&listChanges](QObject*) { ++listChanges; };
    // Qt's own setter counts as a user's choice and fires OnChange, while SetId below moves the
    // selection silently.
    list.setCurrentRow(1);
    EXPECT_EQ(listChanges, 1);
    list.SetId(10);
    EXPECT_EQ(listChanges, 1) << "the program's selection is no click";
    // The handler refers to listChanges, which is destroyed before list; clearing it keeps a late
    // selection signal from reaching a dead variable.
    list.OnChange = nullptr;
}

TEST_F(ListTest, ACopiedComboBoxKeepsItsItemsAndSelection) {
    combo->SetItemIndex(2);
    TKvComboBox copy(form.get());
    CopyComboBox(&copy, combo, true);
    EXPECT_EQ(copy.count(), 3);
    // Compared by index because the copy takes over the texts but not the Ids.
    EXPECT_EQ(copy.ItemIndex(), 2);
    EXPECT_EQ(copy.objectName(), "Combo");
    EXPECT_EQ(changes, 0);
    // The full copy took over the handler as well, so it is dropped before the copy is destroyed,
    // to keep its teardown out of the fixture's counter.
    copy.OnChange = nullptr;
}

} // namespace
} // namespace kv
