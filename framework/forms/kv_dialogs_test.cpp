// The dialog bases: modal results, the quasi-modal dialog's hold on its owner, child forms.
#include "framework/forms/kv_child_form.h"
#include "framework/forms/kv_kvasi_modal_dialog.h"
#include "framework/forms/kv_popup_dialogs.h"

#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

#include "framework/controls/focus_machinery.h"
#include "framework/controls/focus_one_level_down.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_form_panel.h"
#include "framework/controls/kv_group_panel.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/kv_page_book.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/tab_navigation.h"
#include "framework/controls/test_application.h"
#include "framework/controls/virtual_keys.h"
#include "framework/forms/forms_test_doubles.h"
#include "framework/forms/kv_message_box.h"
#include "framework/testing/pending_exit_reset.h"
#include "platform/platform_errors.h"

namespace kvtest {

// A form panel that logs the framework messages it receives.
class LoggingFormPanel : public kv::TKvFormPanel {
public:
    using kv::TKvFormPanel::TKvFormPanel;
    // Logs first and then forwards, so the panel still behaves as a real one while the test counts
    // its messages.
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override {
        log.received.emplace_back(msg, wParam);
        return kv::TKvFormPanel::Perform(msg, wParam, lParam);
    }
    MessageLog log;
};

namespace {

using namespace kv;

class DialogTest : public ::testing::Test {
protected:
    // The hooks and the low resources flag outlive a test. A beep hook may hold a reference to a
    // test's local counter, so it has to be gone before the next test runs.
    void TearDown() override {
        ResetFrameworkHooks();
        TKvChildForm::SetLowResources(false);
    }
};

// Each case builds a fresh dialog and closes it in another way; closing the window without a
// button must count as mrCancel, the same as the Cancel button.
TEST_F(DialogTest, ModalDialogAnswersTheModalResultOfTheButtonThatClosedIt) {
    struct Case {
        const char* how;
        int expected;
    };
    const Case cases[] = {{"Ok", mrOk}, {"Cancel", mrCancel}, {"close", mrCancel}};
    for (const Case& c : cases) {
        TKvModalPopupDialog dialog;
        dialog.setObjectName("Dialog");
        auto* ok = new TKvButton(&dialog);
        ok->setObjectName("Ok");
        ok->SetModalResult(mrOk);
        auto* cancel = new TKvButton(&dialog);
        cancel->setObjectName("Cancel");
        cancel->SetModalResult(mrCancel);
        const std::string how = c.how;
        // Registered before ShowModal, because that call does not return until the dialog has been
        // closed, so the test could not click afterwards.
        WhenShown("TKvModalPopupDialog", [&](QWidget* window) {
            if (how == "close")
                window->close();
            else
                QTest::mouseClick(how == "Ok" ? ok : cancel, Qt::LeftButton);
        });
        EXPECT_EQ(dialog.ShowModal(), c.expected) << c.how;
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST_F(DialogTest, AModalDialogOpenWhenTheProgramEndsAndOneOpenedAfterwardsAnswerCancel) {
    PendingExitReset pendingExit;
    TKvModalPopupDialog open;
    // A zero timer fires once an event loop runs, and the first one here is the loop inside
    // ShowModal. The exit therefore arrives while the dialog is open.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    EXPECT_EQ(open.ShowModal(), mrCancel);
    EXPECT_FALSE(open.isVisible());
    // The second half depends on this: the exit is still pending, so the later dialog must answer
    // mrCancel without anyone closing it.
    ASSERT_TRUE(ExitPending());
    TKvModalPopupDialog later;
    EXPECT_EQ(later.ShowModal(), mrCancel);
    EXPECT_FALSE(later.isVisible());
}

TEST_F(DialogTest, AnOkButtonLeavesTheDialogOpenWhileItsCloseCheckRefuses) {
    TKvModalPopupDialog dialog;
    auto* ok = new TKvButton(&dialog);
    ok->SetModalResult(mrOk);
    bool allow = false;
    // Holds allow by reference, so the handler below can turn the refusal into consent between its
    // two clicks.
    dialog.OnCloseQuery = [&](QObject*, bool& canClose) { canClose = allow; };
    bool stillOpen = false;
    WhenShown("TKvModalPopupDialog", [&](QWidget* window) {
        QTest::mouseClick(ok, Qt::LeftButton);
        // Lets posted events run before visibility is sampled; otherwise a close still waiting in
        // the queue could be mistaken for a refusal.
        QCoreApplication::processEvents();
        stillOpen = window->isVisible();
        allow = true;
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_TRUE(stillOpen);
}

TEST_F(DialogTest, BorderStylesAsShown) {
    struct Case {
        TFormBorderStyle designed, modal, modeless;
    };
    // Read a row as designed, modal, modeless: a bsToolWindow form is shown as bsDialog when modal
    // and as bsSingle when modeless. bsNone stays borderless as a modal dialog but gets a bsSingle
    // border as a modeless one.
    const Case cases[] = {
        {bsSingle, bsDialog, bsSingle},     {bsSizeable, bsSizeable, bsSizeable},
        {bsNone, bsNone, bsSingle},         {bsDialog, bsDialog, bsDialog},
        {bsToolWindow, bsDialog, bsSingle}, {bsSizeToolWin, bsDialog, bsSingle},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TKvModalPopupDialog::ShownBorderStyle(c.designed), c.modal) << c.designed;
        EXPECT_EQ(TKvModelessPopupDialog::ShownBorderStyle(c.designed), c.modeless) << c.designed;
    }
}

TEST_F(DialogTest, AModelessDialogClosesOnlyWhenItsControlsAndProgramAgree) {
    TKvModelessPopupDialog dialog;
    auto* control = new TestControl(&dialog, "Row");
    dialog.show();
    ProcessPosted();
    // With -1 the control refuses to give up its edit, which vetoes the close; 0 lets it through.
    // QWidget::close answers false when the close was refused.
    control->postEdit = -1;
    EXPECT_FALSE(dialog.close());
    control->postEdit = 0;
    EXPECT_TRUE(dialog.close());
}

// An owner form with an edit, a disabled edit, a panel with an edit inside, and a grid.
struct OwnerForm {
    // The body runs after the member initialisers below, so the controls already exist when one is
    // disabled and the form is shown.
    OwnerForm() {
        form.setObjectName("Owner");
        disabled->setEnabled(false);
        ShowActive(&form);
    }
    // Must stay the first member: members are initialised in declaration order, and the controls
    // below take the form's address as their parent.
    TestMainForm form;
    TestControl* edit = new TestControl(&form, "Edit");
    TestControl* disabled = new TestControl(&form, "Disabled");
    TKvGroupPanel* panel = MakeNamed<TKvGroupPanel>(&form, "Panel");
    TestControl* inPanel = new TestControl(panel, "InPanel");
    TKvGrid* grid = new TKvGrid(&form, "Grid");
};

TEST_F(DialogTest, AQuasiModalDialogDisablesItsOwnersControlsButNotItsGrids) {
    OwnerForm owner;
    // The pointer is a QPointer because the owner releases the dialog later on, and the test
    // checks that by seeing it turn null. OwnerForm has already shown the form, without which the
    // constructor would record no controls.
    QPointer<TKvKvasiModalDialog> dialog = new TKvKvasiModalDialog(&owner.form);
    dialog->setObjectName("Kvasi");
    dialog->show();
    ProcessPosted();
    EXPECT_EQ(owner.form.KvasiModalDialog(), dialog.data());
    EXPECT_TRUE(TKvBasisForm::HasOpenKvasiModal(&owner.form));
    EXPECT_FALSE(owner.edit->isEnabled());
    EXPECT_FALSE(owner.panel->isEnabled());
    EXPECT_FALSE(owner.inPanel->isEnabled());
    EXPECT_TRUE(owner.grid->isEnabled());
    // The grid is never recorded, so InitForm neither disables it nor sends it the lock message.
    // The edit is recorded and gets exactly one.
    EXPECT_EQ(owner.grid->log.Count(KV_DIALOGLOCK), 0);
    EXPECT_EQ(owner.edit->log.Count(KV_DIALOGLOCK), 1);
    // InPanel is reached by recursion through Panel. Disabled is left out because it was already
    // disabled, and Grid because grids are skipped.
    EXPECT_EQ(dialog->DisabledControls().size(), 3u) << "Edit, Panel, InPanel";
    EXPECT_FALSE(owner.form.AllowClose(&owner.form)) << "the owner may not close under its dialog";

    ASSERT_TRUE(dialog->EndKvasiModal());
    EXPECT_TRUE(owner.edit->isEnabled());
    EXPECT_TRUE(owner.inPanel->isEnabled());
    EXPECT_FALSE(owner.disabled->isEnabled()) << "disabled before, disabled after";
    EXPECT_EQ(owner.edit->log.Count(KV_DIALOGUNLOCK), 1);
    EXPECT_EQ(owner.form.KvasiModalDialog(), nullptr);
    EXPECT_TRUE(owner.form.KvasiModalPending()) << "released after the current message";
    ProcessPosted();
    // Plain event processing outside a running event loop does not carry out Qt's deferred
    // deletions, so they are sent explicitly before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dialog, nullptr);
    EXPECT_FALSE(owner.form.KvasiModalPending());
}

TEST_F(DialogTest, AQuasiModalDialogThatMayNotCloseBeepsAndKeepsItsOwnerDisabled) {
    int beeps = 0;
    // Replaces the beep with a counter, which makes the refusal in EndKvasiModal observable.
    FrameworkHooks().beep = [&] { ++beeps; };
    OwnerForm owner;
    auto* dialog = new TKvKvasiModalDialog(&owner.form);
    bool allow = false;
    dialog->OnCloseQuery = [&](QObject*, bool& canClose) { canClose = allow; };
    dialog->show();
    ProcessPosted();
    EXPECT_FALSE(dialog->EndKvasiModal());
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(owner.edit->isEnabled());

    // Takes the window's own close route, which the dialog's SystemClose override answers with
    // false. The owner must stay disabled here as well, since nothing went through EndKvasiModal.
    SystemClose(dialog);
    ProcessPosted();
    EXPECT_TRUE(dialog->isVisible()) << "its close button does nothing";
    EXPECT_FALSE(owner.edit->isEnabled());

    // The same call now passes the close check, so the earlier refusal must have left the list of
    // recorded controls intact.
    allow = true;
    EXPECT_TRUE(dialog->EndKvasiModal());
    EXPECT_TRUE(owner.edit->isEnabled());
}

TEST_F(DialogTest, AQuasiModalDialogOverMoreThanItCanHoldFailsToBeBuilt) {
    TestMainForm owner;
    // The loop includes the limit itself: i runs from 0 to 1001, which makes 1002 edits, one more
    // than MaxDisabledControls.
    for (int i = 0; i <= TKvKvasiModalDialog::MaxDisabledControls; ++i)
        new TestControl(&owner, QString("Edit%1").arg(i));
    ShowActive(&owner);
    // The controls are recorded in the constructor, so the error comes from there, and only
    // because the owner was shown first.
    EXPECT_THROW(TKvKvasiModalDialog dialog(&owner), ERangeError);
}

TEST_F(DialogTest, AQuasiModalDialogCoversItsOwnerOrIsCentredOnTheScreen) {
    OwnerForm owner;
    owner.form.setGeometry(100, 80, 500, 400);
    {
        TKvKvasiModalDialog covering(&owner.form);
        // Must precede AfterConstruction, whose result is checked next. poDefault is neither
        // poDesigned nor poScreenCenter, so UseDefaultBounds takes the owner's client area.
        covering.SetPosition(poDefault);
        covering.AfterConstruction();
        EXPECT_EQ(covering.geometry(), QRect(owner.form.mapToGlobal(QPoint(0, 0)), QSize(500, 400)));
        covering.EndKvasiModal();
    }
    {
        TKvKvasiModalDialog centred(&owner.form);
        // Keeps the default position, poScreenCenter. On a screen of 800 by 600 the expected
        // corner is (250, 200), with the size unchanged at a scale of 100 percent.
        centred.resize(300, 200);
        centred.AfterConstruction();
        const QRect screen = owner.form.screen()->geometry();
        EXPECT_EQ(centred.geometry(),
                  QRect((screen.width() - 300) / 2, (screen.height() - 200) / 2, 300, 200));
        centred.EndKvasiModal();
    }
}

TEST_F(DialogTest, AChildFormPassesTheKeysItDoesNotUseToItsOwner) {
    TestMainForm owner;
    auto* ok = new TKvButton(&owner);
    ok->SetDefault(true);
    int clicks = 0;
    ok->OnClick = [&](QObject*) { ++clicks; };
    auto* host = new QWidget(&owner);
    // The owner is no page book and the host no form panel, so the form is placed in the host
    // itself while its keys still go to the owner.
    auto* child = new TKvChildForm(&owner, host);
    child->setObjectName("Child");
    ShowActive(&owner);
    EXPECT_EQ(child->parentWidget(), host);
    EXPECT_FALSE(child->isWindow());
    // An answer of 0 means the key was used up on the way; the 'X' below comes back unchanged
    // because neither form wanted it.
    EXPECT_EQ(CPerform(child, KV_FORMKEY, VK_RETURN, 0), 0);
    ProcessPosted();
    EXPECT_EQ(clicks, 1) << "the owner's default button ran";
    EXPECT_EQ(CPerform(child, KV_FORMKEY, 'X', 0), 'X');
    EXPECT_EQ(CPerform(child, KV_FOCUSOUTBACK), 0) << "not in a form panel";
}

TEST_F(DialogTest, AChildFormLiesInItsPageBookOrFormPanel) {
    TestMainForm owner;
    auto* book = new TKvPageBook(&owner);
    auto* elsewhere = new QWidget(&owner);
    // Child forms on the stack are declared after their parents, so they are destroyed first. In
    // the opposite order the parent would delete an object it did not allocate.
    TKvChildForm inBook(book, elsewhere);
    EXPECT_EQ(inBook.parentWidget(), book) << "whatever the parent window says";

    auto* panel = MakeNamed<LoggingFormPanel>(&owner, "FormPanel");
    TKvChildForm inPanel(&owner, panel);
    EXPECT_EQ(inPanel.FormPanel(), panel);
    EXPECT_EQ(inPanel.PHandle(), panel);
    // The child form answers 1 and hands the request on as KV_FOCUSPREV, which the logging panel
    // counts.
    EXPECT_EQ(CPerform(&inPanel, KV_FOCUSOUTBACK), 1);
    EXPECT_EQ(panel->log.Count(KV_FOCUSPREV), 1);
}

TEST_F(DialogTest, AFormPanelsFormFollowsItsOuterFormsActivityAndCloseTest) {
    TestMainForm outer;
    auto* panel = MakeNamed<TKvFormPanel>(&outer, "FormPanel");
    TKvChildForm* hosted = nullptr;
    // The panel passes frm by reference and the handler returns the new form through it; hosted
    // keeps a second pointer for the checks below.
    panel->OnCreated = [&hosted](QObject* owner, QWidget*& frm, QWidget* handle) {
        hosted = new TKvChildForm(static_cast<QWidget*>(owner), handle);
        hosted->setObjectName("Hosted");
        frm = hosted;
    };
    // The outer form's InitForm makes the hosted form.
    outer.AfterConstruction();
    outer.show();
    ProcessPosted();
    ASSERT_NE(hosted, nullptr);
    bool hostedMayClose = true;
    hosted->OnCloseQuery = [&](QObject*, bool& canClose) { canClose = hostedMayClose; };
    ShowActive(&outer);
    ASSERT_TRUE(hosted->Initialised());
    EXPECT_TRUE(hosted->FrameworkActive());
    // Only the outer form is switched here, so a change in the hosted form shows that the panel
    // passes activity on.
    outer.SetKvActive(false);
    EXPECT_FALSE(hosted->FrameworkActive());
    outer.SetKvActive(true);
    EXPECT_TRUE(hosted->FrameworkActive());

    EXPECT_TRUE(outer.AllowClose(&outer));
    hostedMayClose = false;
    EXPECT_FALSE(outer.AllowClose(&outer)) << "the hosted form refuses";
    hostedMayClose = true;

    // The dialog belongs to the hosted form, so asking the outer form tests that the search also
    // looks into hosted forms.
    auto* dialog = new TKvKvasiModalDialog(hosted);
    dialog->show();
    ProcessPosted();
    EXPECT_TRUE(TKvBasisForm::HasOpenKvasiModal(&outer)) << "open on the hosted form";
    EXPECT_TRUE(dialog->EndKvasiModal());
    EXPECT_FALSE(TKvBasisForm::HasOpenKvasiModal(&outer));
}

TEST_F(DialogTest, TabFromTheLastControlOfAChildFormGoesOnAfterItsHost) {
    TestMainForm owner;
    auto* before = new TestControl(&owner, "Before");
    auto* host = new QWidget(&owner);
    auto* after = new TestControl(&owner, "After");
    // The host sits between the two controls, so leaving the child form forwards has to land on
    // After and not wrap round to Inside or Before.
    SetTabOrder(before, 0);
    SetTabOrder(host, 1);
    SetTabOrder(after, 2);
    auto* child = new TKvChildForm(&owner, host);
    child->setObjectName("Child");
    auto* inside = new TestControl(child, "Inside");
    ShowActive(&owner);
    // The helper is looked up by a name that ends in the child form's object name, which is why
    // the child is named before the form is shown.
    auto* focusPanel = child->findChild<TKvFocusOneLevelDown*>("OneLevelDown_Child");
    ASSERT_NE(focusPanel, nullptr);
    EXPECT_EQ(TabOrder(focusPanel), 999);
    CSetFocus(inside, true);
    ASSERT_EQ(CurrentControl(), inside);
    FocusNextControl(inside, true);
    ProcessPosted();
    EXPECT_EQ(CurrentControl(), after);
}

TEST_F(DialogTest, TheLowResourcesWarningIsShownOnceAtTheNextActivation) {
    TestMainForm owner;
    auto* host = new QWidget(&owner);
    auto* child = new TKvChildForm(&owner, host);
    child->setObjectName("Child");
    ShowActive(&owner);
    // Raised after the form is already active, so the activation further down is the one that
    // consumes it.
    TKvChildForm::SetLowResources(true);
    std::string shown;
    WhenShown("TKvMessageBox", [&](QWidget* window) {
        auto* box = static_cast<TKvMessageBox*>(window);
        shown = box->windowTitle().toStdString() + ": " + box->txtCnt->Caption().toStdString();
        QTest::mouseClick(box->OkBut, Qt::LeftButton);
    });
    // Deactivation returns early from Activated and keeps the flag; the activation after it opens
    // the box, and the handler registered above must click it away. The expected text lacks the ¤0
    // prefixes that the strings carry in the call to Translate.
    child->SetKvActive(false);
    child->SetKvActive(true);
    EXPECT_EQ(shown,
              "Advarsel: Der er ikke tilstrækkeligt med systemresourcer til at programmet kan afvikles "
              "sikkert.\nPrøv at lukke nogle programmer. Evt. må du genstarte Windows.");
    EXPECT_FALSE(TKvChildForm::LowResources());
    // Capture begins after the first warning. A second activation must therefore leave no line
    // starting with MSGBOX:, which rfind with position 0 tests as a prefix.
    TraceCapture trace;
    child->SetKvActive(false);
    child->SetKvActive(true);
    EXPECT_TRUE(std::none_of(trace.Lines().begin(), trace.Lines().end(),
                             [](const std::string& line) { return line.rfind("MSGBOX:", 0) == 0; }));
}

} // namespace
} // namespace kvtest
