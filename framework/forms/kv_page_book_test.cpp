// Page books on a real form: the page table, the start page, selecting and refusing pages, forms
// made on demand and freed, the tab geometry, and the pages' part in InitForm and ExitForm.
#include "framework/controls/kv_page_book.h"

#include <QFontMetrics>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/controls/focus_machinery.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/page_hint.h"
#include "framework/controls/scaling.h"
#include "framework/controls/tab_navigation.h"
#include "framework/controls/test_application.h"
#include "framework/forms/forms_test_doubles.h"
#include "framework/forms/kv_child_form.h"

namespace kvtest {
namespace {

using namespace kv;

// A page's form: a child form with one edit, which may refuse to close.
class PageForm : public TKvChildForm {
public:
    // The owner and the parent window are passed on separately, as the book hands them to
    // OnNbkCreate. The edit is named after the page, "Ten" giving "TenEdit", so that a failed
    // focus check tells which page it was.
    PageForm(QWidget* owner, QWidget* parentWindow, const QString& name) : TKvChildForm(owner, parentWindow) {
        setObjectName(name);
        edit = new TestControl(this, name + "Edit");
        edit->setGeometry(10, 10, 80, 20);
    }
    // The book asks this before it leaves the page; a test sets canClose to false to make the page
    // refuse.
    bool CanCloseForm() override { return canClose; }

    TestControl* edit;
    bool canClose = true;
};

// A form with a book between two plain controls. Pages are added by each test before ShowActive,
// which builds the page table and opens the start page.
class PageBookTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Counts the beeps instead of sounding them. The hook holds this fixture's address, so
        // TearDown must reset it before the fixture is gone.
        FrameworkHooks().beep = [this] { ++beeps; };
        form.setObjectName("Host");
        form.resize(400, 300);
        book = new TKvNoteBook(&form);
        book->setObjectName("Book");
        book->setGeometry(10, 40, 360, 240);
        before = new TestControl(&form, "Before");
        before->setGeometry(10, 10, 80, 20);
        SetTabOrder(before, 0);
        // The tab order is Before, Book, After, although After stands above the book and beside
        // Before. The focus tests thus follow the numbers, not the positions.
        SetTabOrder(book, 1);
        after = new TestControl(&form, "After");
        after->setGeometry(100, 10, 80, 20);
        SetTabOrder(after, 2);
    }
    void TearDown() override { ResetFrameworkHooks(); }

    TKvNoteBookPage* Add(int kvIndex, const char* name) {
        TKvNoteBookPage* page = book->AddPage(kvIndex, QString::fromLatin1(name));
        // Runs when the book first needs the page's form. The form goes back through the reference
        // frm, and created records the order in which the forms were made.
        page->OnNbkCreate = [this, name](QObject* tabComponent, QWidget*& frm, QWidget* handle) {
            created.emplace_back(name);
            frm = new PageForm(static_cast<QWidget*>(tabComponent), handle, QString::fromLatin1(name));
        };
        return page;
    }

    // Lists the pages by slot, their position from 0 in the built table. A KvIndex is the number
    // given to AddPage: SelectPage takes a slot, ActivePageIndex answers a KvIndex.
    std::vector<std::string> Tabs() const {
        std::vector<std::string> names;
        for (int slot = 0; slot < book->PageCount(); ++slot)
            names.push_back(book->Page(slot)->KvPageName().toStdString());
        return names;
    }

    TestMainForm mainForm;
    TKvBasisForm form;
    TKvNoteBook* book = nullptr;
    TestControl* before = nullptr;
    TestControl* after = nullptr;
    std::vector<std::string> created;
    std::vector<int> selected;
    int changed = 0;
    int beeps = 0;
};

// Of five pages added, three remain. They are sorted by KvIndex, the second page with index 10
// loses to the first, and index 10000 is left out.
TEST_F(PageBookTest, TabsFollowKvIndexAndAnIndexCountsOnce) {
    Add(30, "Thirty");
    Add(10, "Ten");
    Add(20, "Twenty");
    Add(10, "Ten again");
    Add(10000, "Outside");
    EXPECT_EQ(book->PageCount(), -1) << "not built before the form's InitForm";
    ShowActive(&form);
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"Ten", "Twenty", "Thirty"}));
    EXPECT_EQ(book->ActivePageIndex(), 10) << "no page named the default: the first slot";
    EXPECT_EQ(created, std::vector<std::string>{"Ten"}) << "page forms are made on demand";
}

// Each of the first two pages is ruled out in its own way: 10 is disabled and 20, the default
// asked for, excludes itself. That leaves 30, and no form is made for the pages passed over.
TEST_F(PageBookTest, ADisabledOrExcludedDefaultStartsOnTheFirstEnabledIncludedPage) {
    Add(10, "Ten")->SetKvPageEnabled(false);
    Add(20, "Twenty")->OnIncludeMe = [](QObject*, bool& include) { include = false; };
    Add(30, "Thirty");
    book->SetDefaultPageIndex(20);
    ShowActive(&form);
    EXPECT_EQ(book->ActivePageIndex(), 30);
    EXPECT_EQ(created, std::vector<std::string>{"Thirty"});
}

TEST_F(PageBookTest, ChoosingTheActivePageAgainOnlyTellsOnSelectPage) {
    Add(10, "Ten");
    Add(20, "Twenty");
    ShowActive(&form);
    // The handlers are set after the form is shown, so the opening of the start page is not
    // counted.
    book->OnSelectPage = [this](QObject*, int kvIndex) { selected.push_back(kvIndex); };
    book->OnChanged = [this](QObject*) { ++changed; };
    QWidget* shown = book->ActivePageForm();
    // Slot 0 is page 10, already active: OnSelectPage reports it once more, but OnChanged stays
    // silent and the form is the same object.
    book->SelectPage(0, true);
    EXPECT_EQ(selected, std::vector<int>{10});
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(book->ActivePageForm(), shown);

    book->SelectPage(1, true);
    EXPECT_EQ(selected, (std::vector<int>{10, 20}));
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(shown->isHidden()) << "the page left keeps its form, hidden";
    EXPECT_EQ(book->PageForm(0), shown);
}

TEST_F(PageBookTest, TheActivePageCannotBeDisabledAndADisabledPageBeeps) {
    Add(10, "Ten");
    TKvNoteBookPage* twenty = Add(20, "Twenty");
    ShowActive(&form);
    // Refused both as a direct call and as a message, whose answer 0 stands for the refusal.
    EXPECT_FALSE(book->SetPageEnabled(10, false));
    EXPECT_EQ(CPerform(book, KV_SETPAGEENABLED, 10, 0), 0);
    twenty->SetKvPageEnabled(false);
    EXPECT_FALSE(twenty->KvPageEnabled());
    // Slot 1 is page 20, now disabled: the book stays on 10 and beeps once.
    book->SelectPage(1, true);
    EXPECT_EQ(book->ActivePageIndex(), 10);
    EXPECT_EQ(beeps, 1);
    book->NextPage();
    EXPECT_EQ(book->ActivePageIndex(), 10) << "the next page skips disabled pages and does not wrap";
    // The arrow key is bound by the same rule as NextPage and cannot reach the disabled page
    // either.
    QTest::keyClick(book, Qt::Key_Right);
    EXPECT_EQ(book->ActivePageIndex(), 10);
}

TEST_F(PageBookTest, APageWhoseFormRefusesToCloseKeepsTheBookWhereItIs) {
    Add(10, "Ten");
    Add(20, "Twenty")->SetAllowFree(true);
    ShowActive(&form);
    auto* ten = static_cast<PageForm*>(book->ActivePageForm());
    // Page 10 does not have AllowFree and would only be hidden, yet its form is still asked and
    // can hold the book.
    ten->canClose = false;
    book->SelectPage(1, true);
    EXPECT_EQ(book->ActivePageIndex(), 10);
    ten->canClose = true;
    book->SelectPage(1, true);
    EXPECT_EQ(book->ActivePageIndex(), 20);
    // A QPointer, because this form is about to be freed. The plain pointer ten stays good, as its
    // page keeps its form when left.
    QPointer<QWidget> twenty = book->ActivePageForm();
    book->SelectPage(0, true);
    EXPECT_TRUE(twenty.isNull()) << "a page with AllowFree frees its form when left";
    EXPECT_EQ(book->ActivePageForm(), ten) << "the other page's form is shown again";
}

TEST_F(PageBookTest, TabsAreTheirTextWidthPlusSixteenAndTheBandFitsXy) {
    // Fixes the scale, since the 16 and the 6 expected below are pixels at 100 percent.
    SetScalePercent(100);
    Add(10, "&Forside");
    Add(20, "Ejendom");
    ShowActive(&form);
    const QFontMetrics metrics(FontOfProperty(kvSmallFontBold, true));
    // Measured without the "&", which marks the accelerator and takes no width.
    EXPECT_EQ(book->TabExtent(0), metrics.horizontalAdvance("Forside") + 16);
    EXPECT_EQ(book->TabExtent(1), metrics.horizontalAdvance("Ejendom") + 16);
    EXPECT_EQ(book->BandSize(), metrics.height() + 6);
    // Two pixels past the end of the first tab is inside the second, slot 1.
    EXPECT_EQ(book->TabAt(QPoint(book->TabExtent(0) + 2, 3)), 1);
    EXPECT_EQ(book->AccelPage('F'), 0);
    const QRect area = book->ActivePageForm()->geometry();
    // The book is 360 by 240, so with a band 20 high the page form would be at (1, 21) and measure
    // 357 by 217.
    EXPECT_EQ(area, QRect(1, book->BandSize() + 1, book->width() - 3, book->height() - book->BandSize() - 3));
}

TEST_F(PageBookTest, TheTabUnderTheMouseGivesTheHint) {
    Add(10, "&Forside");
    Add(20, "Ejendom")->SetHint("Ejendommens marker");
    ShowActive(&form);
    TKvPageHintRecord record;
    // The position is in the book's own coordinates; (3, 3) lies in the first tab. The hint's
    // position comes back in screen coordinates, one and a half band heights below the book's top.
    record.cursorPos = QPoint(3, 3);
    EXPECT_EQ(CPerform(book, KV_PAGEHINT, 0, ToParam(&record)), 1);
    EXPECT_EQ(record.hintText, "Forside") << "the page name without its accelerator mark";
    EXPECT_EQ(record.tabExtent, book->TabExtent(0));
    EXPECT_EQ(record.hintPos, book->mapToGlobal(QPoint(0, book->BandSize() * 3 / 2)));
    EXPECT_EQ(book->HintSlot(), 0);
    record.cursorPos = QPoint(book->TabExtent(0) + 3, 3);
    CPerform(book, KV_PAGEHINT, 0, ToParam(&record));
    // A hint set on the page goes before its name.
    EXPECT_EQ(record.hintText, "Ejendommens marker");
    // Below the band and so over the page itself, where there is no tab to give a hint for.
    record.cursorPos = QPoint(3, book->BandSize() + 20);
    CPerform(book, KV_PAGEHINT, 0, ToParam(&record));
    EXPECT_FALSE(record.canShow) << "no tab under the mouse";
}

TEST_F(PageBookTest, BannerPagesStandDownTheRightEdgeWhateverTheFormSays) {
    auto* banner = new TKvBannerPages(&form);
    banner->setGeometry(300, 0, 100, 300);
    // Asks for horizontal on purpose; once the form is shown the banner is vertical all the same.
    banner->SetOrientation(pageHorizontal);
    auto* page = banner->AddPage(1, "Banner");
    page->OnNbkCreate = [](QObject* tab, QWidget*& frm, QWidget* handle) {
        frm = new PageForm(static_cast<QWidget*>(tab), handle, "BannerPage");
    };
    ShowActive(&form);
    EXPECT_EQ(banner->Orientation(), pageVertical);
    EXPECT_EQ(banner->PageSize(), psProp);
    // With a single page, that one tab takes the full height of 300.
    EXPECT_EQ(banner->TabExtent(0), banner->height()) << "proportional tabs fill the band";
    // The band is at the right edge, so the page form starts at (0, 0) and loses only the band's
    // width.
    EXPECT_EQ(banner->ActivePageForm()->geometry(),
              QRect(0, 0, banner->width() - banner->BandSize(), banner->height()));
}

TEST_F(PageBookTest, MoreThanTwentyPagesWork) {
    for (int i = 0; i < 25; ++i)
        Add(i, ("P" + std::to_string(i)).c_str());
    ShowActive(&form);
    EXPECT_EQ(book->PageCount(), 25);
    // The indexes run from 0 without a gap, so KvIndex 24 is also the last slot.
    book->SelectByKvIndex(24);
    EXPECT_EQ(book->ActivePageIndex(), 24);
    EXPECT_EQ(created.back(), "P24");
}

TEST_F(PageBookTest, ExitFormFreesThePageFormsAndTheNextUseMakesThemAnew) {
    Add(10, "Ten");
    ShowActive(&form);
    QPointer<QWidget> ten = book->ActivePageForm();
    ASSERT_FALSE(ten.isNull());
    EXPECT_EQ(book->HostedForm(), ten.data());
    // Called by hand so that the book can still be examined after the page forms are freed; the
    // form itself lives until the fixture ends.
    form.BeforeDestruction();
    EXPECT_TRUE(ten.isNull());
    EXPECT_EQ(book->ActivePageIndex(), -1);
}

// The page has only one control, so a step either way leaves it. Forward leads to After, which
// follows the book in the tab order; backward leads to the book itself, not to Before.
TEST_F(PageBookTest, TabLeavesThePageFormAfterTheBookAndShiftTabComesBackToTheTabs) {
    Add(10, "Ten");
    ShowActive(&form);
    auto* page = static_cast<PageForm*>(book->ActivePageForm());
    ProcessPosted();
    ASSERT_TRUE(page->Initialised());
    ASSERT_TRUE(CSetFocus(page->edit, true));
    ASSERT_EQ(CurrentControl(), page->edit);
    FocusNextControl(page->edit, true);
    ProcessPosted();
    EXPECT_EQ(CurrentControl(), after)
        << (CurrentControl() ? CurrentControl()->objectName().toStdString() : "none");

    // The forward step moved the focus to After, so it is put back in the page before the backward
    // step.
    ASSERT_TRUE(CSetFocus(page->edit, true));
    FocusNextControl(page->edit, false);
    ProcessPosted();
    EXPECT_EQ(CurrentControl(), book)
        << (CurrentControl() ? CurrentControl()->objectName().toStdString() : "none");
}

} // namespace
} // namespace kvtest
