// The base form's life: creation hidden, InitForm once, framework activation, scaling, closing.
#include "framework/forms/kv_basis_form.h"

#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <stdexcept>

#include "datalayer/general/kv_exceptions.h"
#include "framework/controls/form_color.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_main_menu.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/scaling.h"
#include "framework/controls/suite_palette.h"
#include "framework/controls/test_application.h"
#include "framework/controls/virtual_keys.h"
#include "framework/core/translate.h"
#include "framework/forms/forms_test_doubles.h"
#include "framework/forms/kv_popup_dialogs.h"

namespace kvtest {
namespace {

using namespace kv;

// Records what the base class calls, so the tests can check number and order. The object name set
// here turns up again in the expected menu merges and exception texts. InitForm still runs the
// base version, since the tests depend on its effects.
class CountingForm : public TKvBasisForm {
public:
    explicit CountingForm(QWidget* owner = nullptr) : TKvBasisForm(owner) { setObjectName("Form1"); }
    void InitForm() override {
        ++inits;
        TKvBasisForm::InitForm();
    }
    void Activated(bool active, bool first) override { activations.emplace_back(active, first); }
    bool CanCloseForm() override {
        ++closeQuestions;
        return canClose;
    }

    int inits = 0;
    std::vector<std::pair<bool, bool>> activations;
    bool canClose = true;
    int closeQuestions = 0;
};

class BasisFormTest : public ::testing::Test {
protected:
    // Hooks and scale are shared by the whole process. Resetting them here also covers a test that
    // stopped at a failed assertion, which would otherwise disturb the next one.
    void TearDown() override {
        ResetFrameworkHooks();
        SetScalePercent(100);
    }
};

TEST_F(BasisFormTest, ControlsStayHiddenUntilInitFormRunsOnceAfterTheFirstShow) {
    CountingForm form;
    auto* shown = new TestControl(&form, "Shown");
    auto* hidden = new TestControl(&form, "Hidden");
    // Hidden before AfterConstruction, so this is the control's designed state and must not be
    // mistaken for the framework's own hiding.
    hidden->hide();
    form.AfterConstruction();
    EXPECT_TRUE(shown->isHidden());
    EXPECT_TRUE(shown->visible()) << "the logical visibility survives the framework's hiding";
    EXPECT_FALSE(hidden->visible());

    form.show();
    // The posted message is still waiting, so nothing is initialised until ProcessPosted lets it
    // through.
    EXPECT_EQ(form.inits, 0) << "KV_FORMCREATED is posted, not sent";
    ProcessPosted();
    EXPECT_EQ(form.inits, 1);
    EXPECT_TRUE(form.Initialised());
    EXPECT_FALSE(shown->isHidden());
    EXPECT_TRUE(hidden->isHidden());

    form.hide();
    form.show();
    ProcessPosted();
    form.hide();
    // Drops the native window while the form object lives on. The next show has to make a new one,
    // and the count must stay at 1.
    CPerform(&form, KV_FREEWINDOW);
    EXPECT_FALSE(form.HasWindow());
    form.show();
    ProcessPosted();
    EXPECT_TRUE(form.HasWindow());
    EXPECT_EQ(form.inits, 1) << "a new window does not initialise the form again";
}

TEST_F(BasisFormTest, VisibilityChangedWhileHiddenByTheFrameworkIsAppliedByInitForm) {
    CountingForm form;
    auto* first = new TestControl(&form, "First");
    auto* second = new TestControl(&form, "Second");
    second->hide();
    form.AfterConstruction();
    // Both controls change to the opposite of their designed state before the form is shown.
    // InitForm must therefore use the latest wish, not the state found at construction.
    first->SetVisible(false);
    second->SetVisible(true);
    EXPECT_TRUE(second->isHidden()) << "only remembered while hidden by the framework";
    form.show();
    ProcessPosted();
    EXPECT_TRUE(first->isHidden());
    EXPECT_FALSE(second->isHidden());
}

TEST_F(BasisFormTest, ActivationAskedBeforeInitialisationRunsAfterItInOrder) {
    CountingForm form;
    form.SetKvActive(true);
    form.SetKvActive(false);
    EXPECT_TRUE(form.activations.empty());
    form.show();
    ProcessPosted();
    // Each pair is active and first. Both requests are replayed, although they cancel out, so the
    // form still sees its first activation before the deactivation.
    const std::vector<std::pair<bool, bool>> expected = {{true, true}, {false, false}};
    EXPECT_EQ(form.activations, expected);
    EXPECT_FALSE(form.FrameworkActive());
}

TEST_F(BasisFormTest, FrameworkActivityIsIndependentOfWindowActivation) {
    TestMainForm mainForm;
    CountingForm form(&mainForm);
    form.show();
    ProcessPosted();
    ASSERT_TRUE(form.FrameworkActive()) << "InitForm activates the form";
    EXPECT_EQ(CPerform(&form, KV_ISFORMACTIVE), 1);

    // Sent straight to the form, so the test does not depend on the desktop really moving the
    // activation.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&form, &deactivate);
    EXPECT_TRUE(form.FrameworkActive());
    EXPECT_FALSE(form.FormActive());

    form.SetKvActive(false);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&form, &activate);
    EXPECT_TRUE(form.FormActive());
    EXPECT_FALSE(form.FrameworkActive());
    EXPECT_EQ(CPerform(&form, KV_ISFORMACTIVE), 0);

    form.SetKvActive(true);
    form.SetKvActive(true); // no change, no second activation
    // The first pair comes from InitForm, the others from the calls above. The last has first as
    // false because the form had been active before, and the repeated call leaves no pair.
    const std::vector<std::pair<bool, bool>> expected = {{true, true}, {false, false}, {true, false}};
    EXPECT_EQ(form.activations, expected);
    EXPECT_EQ(CPerform(&form, KV_WASACTIVATED), 1);
}

TEST_F(BasisFormTest, ActivationMergesAndUnmergesTheMenuInPairs) {
    TestMainForm mainForm;
    CountingForm form(&mainForm);
    form.show();
    ProcessPosted();
    form.SetKvActive(false);
    form.SetKvActive(true);
    form.SetKvActive(false);
    // The first "+Form1" stems from the activation in InitForm, not from a call here. Each
    // deactivation must then take out exactly what the activation before it put in.
    const std::vector<std::string> expected = {"+Form1", "-Form1", "+Form1", "-Form1"};
    EXPECT_EQ(mainForm.merges, expected);
}

TEST_F(BasisFormTest, AFormThatMergesItsMenuNeverDrawsItsOwnBarWhileTheMainFormDoesAndAPopupDoes) {
    TestMainForm mainForm;
    auto* mainBar = new TKvMainMenu(&mainForm);
    mainForm.SetMenu(mainBar);
    // Owned by the main form, so its menu is merged there, while the pop-up below has no owner and
    // keeps its bar to itself.
    CountingForm page(&mainForm);
    auto* pageBar = new TKvMainMenu(&page);
    pageBar->addMenu("&Rediger");
    page.SetMenu(pageBar);
    TKvModalPopupDialog popup;
    auto* popupBar = new TKvMainMenu(&popup);
    popupBar->addMenu("Hjælp");
    popup.SetMenu(popupBar);
    mainForm.show();
    page.show();
    popup.show();
    ProcessPosted();
    EXPECT_FALSE(pageBar->isVisible());
    EXPECT_EQ(page.SavedMenu(), pageBar) << "kept for merging";
    EXPECT_TRUE(mainBar->isVisible());
    EXPECT_TRUE(popupBar->isVisible());
    EXPECT_EQ(mainForm.merges.front(), "+Form1");
}

TEST_F(BasisFormTest, AtScalingTheClientAreaGrowsAroundTheSameCentre) {
    struct Case {
        int percent;
        QRect expected;
    };
    // The size change is split over both sides, with half pixels dropped. At 75 % the form loses
    // 100 by 75, so the left edge moves in by 50 to 150 and the top by 37 to 137.
    const Case cases[] = {
        {100, QRect(100, 100, 400, 300)},
        {125, QRect(50, 63, 500, 375)}, // 100 - 25 * 400 / 200, 100 - 37
        {75, QRect(150, 137, 300, 225)},
    };
    for (const Case& c : cases) {
        // Must be set before AfterConstruction, after which the scaled geometry is expected.
        SetScalePercent(c.percent);
        // A fixed size sets minimum and maximum alike, which would hold the form at 400 by 300 if
        // scaling did not move those limits too.
        for (const bool fixed : {false, true}) {
            CountingForm form;
            form.setGeometry(100, 100, 400, 300);
            if (fixed)
                form.setFixedSize(400, 300); // a dialog the user cannot size grows all the same
            form.AfterConstruction();
            EXPECT_EQ(form.geometry(), c.expected) << c.percent << " %" << (fixed ? ", fixed size" : "");
        }
    }
}

TEST_F(BasisFormTest, CloseTestAsksTheFormThenItsProgramsHandler) {
    CountingForm form;
    form.show();
    ProcessPosted();
    bool handlerAnswer = true;
    int handlerCalls = 0;
    // The handler gets the answer by reference, so it can turn a yes into a no. Its own answer
    // comes from handlerAnswer, which lets one handler serve the whole test.
    form.OnCloseQuery = [&](QObject* sender, bool& canClose) {
        EXPECT_EQ(sender, &form);
        EXPECT_TRUE(canClose) << "the answer is preset to true";
        ++handlerCalls;
        canClose = handlerAnswer;
    };
    EXPECT_TRUE(form.AllowClose(&form));
    handlerAnswer = false;
    EXPECT_FALSE(form.AllowClose(&form));
    // The handler would still say no at this point, so the 1 shows that its answer does not count
    // here either.
    EXPECT_EQ(CPerform(&form, KV_CANCLOSE, 1), 1) << "WParam 1 skips the form's own test";
    form.canClose = false;
    // Set back to zero so that the check below counts only the close refused by the form itself.
    handlerCalls = 0;
    EXPECT_FALSE(form.AllowClose(&form));
    EXPECT_EQ(handlerCalls, 0) << "the handler runs only while the answer is still yes";
}

TEST_F(BasisFormTest, AnEditedRowThatCannotBePostedRefusesTheClose) {
    CountingForm form;
    auto* control = new TestControl(&form, "Grid");
    form.show();
    ProcessPosted();
    // In this test -1 stands for a row that cannot be posted and 1 for one that can. The form is
    // active after ProcessPosted, which is why it asks the control at all.
    control->postEdit = -1;
    EXPECT_FALSE(form.AllowClose(&form));
    control->postEdit = 1;
    EXPECT_TRUE(form.AllowClose(&form));
    // Deactivated before the failing answer is put back, so the yes that follows can only come
    // from skipping the controls.
    form.SetKvActive(false);
    control->postEdit = -1;
    EXPECT_TRUE(form.AllowClose(&form)) << "an inactive form does not ask its controls";
}

TEST_F(BasisFormTest, AnExceptionInTheProgramsCloseQueryReachesTheCallerAsFatalError) {
    CountingForm form;
    form.show();
    ProcessPosted();
    form.OnCloseQuery = [](QObject*, bool&) { throw std::runtime_error("boom"); };
    try {
        form.AllowClose(&form);
        // FAIL records the failure and returns from the test, so it is not caught below. An
        // exception of another type would pass the handler by and fail the test as well.
        FAIL() << "no exception";
    } catch (const EKvFatalErr& e) {
        // The whole text is compared: the form's object name in front and the handler's own
        // message at the end must both survive the change of exception type.
        EXPECT_STREQ(
            e.what(),
            "Original error: (Form1) ***** TKvBasisForm.CheckCanClose, Unhandled App Exception: boom");
    }
}

TEST_F(BasisFormTest, AHandlerThatFailsRefusesTheWindowsClose) {
    std::vector<std::string> shown;
    // The handler collects the messages instead of showing them. The list is declared before the
    // dialog and so outlives it, even if the hook runs while the dialog is destroyed.
    FrameworkHooks().applicationException = [&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            shown.emplace_back(e.what());
        }
    };
    TKvModelessPopupDialog dialog;
    dialog.setObjectName("Dialog");
    dialog.show();
    ProcessPosted();
    dialog.OnCloseQuery = [](QObject*, bool&) { throw std::runtime_error("boom"); };
    // The exception must not come out of close(): the caller sees a plain refusal, and the hook
    // receives the error exactly once.
    EXPECT_FALSE(dialog.close());
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Unhandled App Exception: boom"), std::string::npos);

    dialog.OnCloseQuery = [](QObject*, bool& canClose) { canClose = false; };
    EXPECT_FALSE(dialog.close());
    // Without a handler nothing objects any more, which shows that the earlier failure left no
    // lasting refusal behind.
    dialog.OnCloseQuery = nullptr;
    EXPECT_TRUE(dialog.close());
}

TEST_F(BasisFormTest, AFormBeingDestroyedMayCloseWithoutAskingAnybody) {
    auto* form = new CountingForm;
    form->show();
    ProcessPosted();
    // The form would refuse if asked, so the answer 1 and the zero count together prove that
    // destruction skips the question.
    form->canClose = false;
    form->BeginDestruction();
    EXPECT_EQ(form->Perform(KV_CANCLOSE, 0, 0), 1);
    EXPECT_EQ(form->closeQuestions, 0);
    delete form;
}

TEST_F(BasisFormTest, TheWindowsCloseButtonClicksTheCancelButtonInstead) {
    CountingForm form;
    auto* cancel = new TKvButton(&form);
    cancel->setObjectName("Cancel");
    cancel->SetCancel(true);
    int clicks = 0;
    cancel->OnClick = [&](QObject*) { ++clicks; };
    ShowActive(&form);
    SystemClose(&form);
    // The click is counted only after the posted messages have run. The handler does nothing but
    // count, so the form must still be visible afterwards.
    ProcessPosted();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(BasisFormTest, EnterAndEscapeRunTheDefaultAndCancelButtons) {
    CountingForm form;
    auto* ok = new TKvButton(&form);
    ok->setObjectName("Ok");
    ok->SetDefault(true);
    auto* cancel = new TKvButton(&form);
    cancel->setObjectName("Cancel");
    cancel->SetCancel(true);
    int okClicks = 0, cancelClicks = 0;
    ok->OnClick = [&](QObject*) { ++okClicks; };
    cancel->OnClick = [&](QObject*) { ++cancelClicks; };
    ShowActive(&form);

    // An answer of 0 means the key was used, while the key itself coming back means it was not.
    // The click counts show whether a button really ran, which the hidden cancel button needs, as
    // its answer is 0 too.
    struct Case {
        int key;
        KvParam keyData;
        bool cancelHidden;
        KvParam answer;
        int okClicks, cancelClicks;
    };
    const Case cases[] = {
        {VK_RETURN, 0, false, 0, 1, 0},
        {VK_RETURN, KvKeyDataExtended, false, VK_RETURN, 0, 0}, // the keypad's Enter
        {VK_ESCAPE, 0, false, 0, 0, 1},
        {VK_ESCAPE, 0, true, 0, 0, 0}, // a hidden cancel button: nothing, and not passed on
        {'A', 0, false, 'A', 0, 0},
    };
    for (const Case& c : cases) {
        okClicks = cancelClicks = 0;
        // Set for each row, so the cancel button hidden in one case is back for the next.
        cancel->setVisible(!c.cancelHidden);
        EXPECT_EQ(CPerform(&form, KV_FORMKEY, c.key, c.keyData), c.answer) << c.key;
        ProcessPosted();
        EXPECT_EQ(okClicks, c.okClicks) << c.key;
        EXPECT_EQ(cancelClicks, c.cancelClicks) << c.key;
    }
}

TEST_F(BasisFormTest, TheDesignedTextsAreTranslatedWhenTheFormIsCreated) {
    TempFolder folder;
    // Binary mode keeps the line ends exactly as written on every platform. The second file pairs
    // a Danish text with its translation after a tab; "Marker" has an empty one.
    std::ofstream(folder.Path() / "language.txt", std::ios::binary) << "9,1=English\r\n";
    std::ofstream(folder.Path() / "translat.txt", std::ios::binary) << "Gem\tSave\r\nMarker\t\r\n";
    auto dictionary = std::make_unique<TTranslationDictionary>();
    dictionary->SetFileName((folder.Path() / "translat.txt").string());
    dictionary->SetLanguageFileName((folder.Path() / "language.txt").string());
    dictionary->SetPrimaryLanguage(9);
    ASSERT_TRUE(dictionary->Open());
    // Ownership moves to the framework here, so the local pointer is empty from now on.
    SetTranslationDictionary(std::move(dictionary));
    CountingForm form;
    form.setWindowTitle("Marker");
    auto* button = new TKvButton(&form);
    button->SetCaption("Gem");
    button->setToolTip("Gem");
    // The texts must be in place before this call, which replaces them in the controls.
    form.AfterConstruction();
    // The dictionary is shared by the process and goes before the checks. The translated texts
    // stay, as they were already written into the controls.
    ResetTranslationDictionary();
    EXPECT_EQ(button->Caption(), "Save");
    EXPECT_EQ(button->toolTip(), "Save");
    EXPECT_EQ(form.windowTitle(), "Marker") << "no translation: the Danish text stays";
}

TEST_F(BasisFormTest, BackgroundColourComesFromTheOwnerUnlessTheFormIsADialog) {
    // Asked while no main form exists yet, since the main form's presence alone changes the
    // answer.
    CountingForm alone;
    EXPECT_EQ(alone.BackgroundColor(), QColor(0xC0, 0xC0, 0xC0)) << "silver without a main form";
    TestMainForm mainForm;
    CountingForm panelForm(&mainForm); // made by a form panel, without page book
    // Must come before AfterConstruction here, so the form is already marked as a panel form when
    // its colour is asked.
    panelForm.SetHostedInFormPanel(true);
    panelForm.AfterConstruction();
    CountingForm form(&panelForm);
    // Has the same owner as the form above, so the differing colours show that a dialog does not
    // take over its owner's.
    TKvModalPopupDialog dialog(&panelForm);
    EXPECT_EQ(panelForm.BackgroundColor(), PaletteColor(PalPanelForm));
    EXPECT_EQ(form.BackgroundColor(), PaletteColor(PalPanelForm));
    EXPECT_EQ(dialog.BackgroundColor(), PaletteColor(PalFormBackground));
    std::int32_t color = 0;
    // The colour comes back through the address in the last parameter, not as the message's
    // answer, and as a colour reference rather than a QColor.
    CPerform(&form, KV_FORMCOLOR, 0, ToParam(&color));
    EXPECT_EQ(color, ColorRefOf(PaletteColor(PalPanelForm)));
}

} // namespace
} // namespace kvtest
