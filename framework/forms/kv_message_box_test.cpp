// The message boxes: captions and buttons, answers by key and click, the once boxes, batch mode.
#include "framework/forms/kv_message_box.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "datalayer/general/program_switches.h"
#include "datalayer/general/user_message_hooks.h"
#include "framework/controls/focus_machinery.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/test_application.h"
#include "framework/core/translate.h"
#include "framework/forms/forms_test_doubles.h"
#include "framework/forms/framework_message_boxes.h"
#include "platform/code_page.h"

namespace kvtest {
namespace {

using namespace kv;

// Presses a key on the control that has the focus in the box.
void PressInBox(QWidget* box, Qt::Key key) {
    // A key goes to the focused control only if it lies inside the box. Otherwise the box window
    // gets it, so that the key never lands in a form behind.
    QWidget* target = QApplication::focusWidget() != nullptr && box->isAncestorOf(QApplication::focusWidget())
                          ? QApplication::focusWidget()
                          : box;
    QTest::keyClick(target, key);
}

class MessageBoxTest : public ::testing::Test {
protected:
    // Batch mode, the message hooks, the framework hooks and the log path are all global to the
    // process. Without these resets a batch test would leave the next test with no box to answer.
    void TearDown() override {
        ResetProgramSwitches();
        ResetMessageHooks();
        ResetFrameworkHooks();
        unsetenv("KORVANE_BATCH_LOG");
    }
};

// Builds each box directly and shows it without ShowModal, so its controls can be read while the
// test goes on and nothing has to answer it.
TEST_F(MessageBoxTest, EachTypeHasItsCaptionButtonsAndDefault) {
    struct Case {
        int type;
        const char* caption;
        const char* okCaption;
        const char* canCaption; // nullptr: Nej not shown
        bool okDefault;
        bool checkBox;
    };
    const Case cases[] = {
        {kbInformation, "Information", "OK", nullptr, true, false},
        {kbWarning, "Advarsel", "OK", nullptr, true, false},
        {kbError, "Fejl", "Fortsæt", nullptr, true, false},
        {kbQuestion, "Spørgsmål", "&Ja", "&Nej", false, false},
        {kbInformationOnce, "Information", "OK", nullptr, true, true},
        {kbWarningOnce, "Advarsel", "OK", nullptr, true, true},
    };
    for (const Case& c : cases) {
        // Translate takes off the "¤0 " prefix: "¤0 Advarsel" comes out as "Advarsel".
        EXPECT_EQ(Translate(BoxCaption(c.type)), c.caption);
        TKvMessageBox box(Translate(BoxCaption(c.type)), c.type, "Teksten");
        box.show();
        ProcessPosted();
        EXPECT_EQ(box.windowTitle().toStdString(), c.caption);
        EXPECT_EQ(box.txtCnt->Caption().toStdString(), "Teksten");
        EXPECT_TRUE(box.OkBut->isVisible());
        // The accelerator mark is part of the caption, so Ja is compared as "&Ja".
        EXPECT_EQ(box.OkBut->Caption().toStdString(), c.okCaption) << c.type;
        // False only for the question, whose default is Nej. Enter must not delete or change
        // anything by being pressed unread.
        EXPECT_EQ(box.OkBut->Default(), c.okDefault) << c.type;
        EXPECT_EQ(box.CanBut->isVisible(), c.canCaption != nullptr) << c.type;
        if (c.canCaption != nullptr) {
            EXPECT_EQ(box.CanBut->Caption().toStdString(), c.canCaption);
            EXPECT_TRUE(box.CanBut->Default());
            EXPECT_TRUE(box.CanBut->Cancel());
        }
        EXPECT_EQ(box.chkOption->isVisible(), c.checkBox) << c.type;
        EXPECT_EQ(box.chkOption->Caption().toStdString(), "Vis ikke denne besked igen");
        EXPECT_EQ(box.chkOption->Alignment(), taRightJustify) << "the check mark left of its text";
    }
}

TEST_F(MessageBoxTest, AQuestionIsAnsweredYesOnlyByItsJaButton) {
    struct Case {
        const char* how;
        std::function<void(TKvMessageBox*)> answer;
        int expected;
    };
    const Case cases[] = {
        {"Enter", [](TKvMessageBox* box) { PressInBox(box, Qt::Key_Return); }, mrNo},
        {"Escape", [](TKvMessageBox* box) { PressInBox(box, Qt::Key_Escape); }, mrNo},
        {"Ja", [](TKvMessageBox* box) { QTest::mouseClick(box->OkBut, Qt::LeftButton); }, mrYes},
        {"Nej", [](TKvMessageBox* box) { QTest::mouseClick(box->CanBut, Qt::LeftButton); }, mrNo},
    };
    for (const Case& c : cases) {
        // The action is set up before the call, because KvQuestion returns only when the box has
        // been answered. Capturing c by reference is fine for the same reason: the call ends
        // within this turn of the loop.
        WhenShown("TKvMessageBox", [&](QWidget* box) { c.answer(static_cast<TKvMessageBox*>(box)); });
        // Enter and Escape reach Nej by different ways, as the default and as the cancel button,
        // and both must give mrNo.
        EXPECT_EQ(KvQuestion("Skal posten slettes?"), c.expected) << c.how;
    }
}

// Where the focus is when the key comes: on no control (the key reaches the box window itself),
// or on one of the box's controls.
enum class Focus { None, Ok, Nej, Check };

// Gives nullptr for Focus::None, which PressWithFocus takes as the order to clear the focus and
// send the key to the box window.
QWidget* FocusTarget(TKvMessageBox* box, Focus focus) {
    switch (focus) {
    case Focus::Ok:
        return box->OkBut;
    case Focus::Nej:
        return box->CanBut;
    case Focus::Check:
        return box->chkOption;
    case Focus::None:
        break;
    }
    return nullptr;
}

// Returns void because ASSERT_TRUE leaves the function with a plain return. The focus is set anew
// before each key, so a key that moved it does not change where the next one lands.
void PressWithFocus(TKvMessageBox* box, Focus focus, Qt::Key key) {
    QWidget* target = FocusTarget(box, focus);
    if (target == nullptr) {
        // Asks the box for its own focus control rather than the application, so the control is
        // found even if the box is not the active window.
        if (QWidget* focused = box->focusWidget())
            focused->clearFocus();
        QTest::keyClick(box, key);
        return;
    }
    ASSERT_TRUE(CSetFocus(target, true)) << target->objectName().toStdString();
    QTest::keyClick(target, key);
}

// Enter always means the default button, while Space presses the control that has the focus. With
// the focus on Ja, Enter therefore gives mrNo and Space gives mrYes.
TEST_F(MessageBoxTest, TheBoxesAnswerTheirKeysWhereverTheFocusIs) {
    struct Case {
        int type;
        Focus focus;
        std::vector<Qt::Key> keys;
        int expected; // for the once boxes: the check box's state
    };
    const Case cases[] = {
        {kbQuestion, Focus::None, {Qt::Key_Return}, mrNo},
        {kbQuestion, Focus::None, {Qt::Key_Escape}, mrNo},
        {kbQuestion, Focus::Ok, {Qt::Key_Return}, mrNo},
        {kbQuestion, Focus::Ok, {Qt::Key_Escape}, mrNo},
        {kbQuestion, Focus::Ok, {Qt::Key_Space}, mrYes},
        {kbQuestion, Focus::Nej, {Qt::Key_Return}, mrNo},
        {kbQuestion, Focus::Nej, {Qt::Key_Space}, mrNo},
        {kbInformation, Focus::None, {Qt::Key_Return}, mrOk},
        {kbError, Focus::Ok, {Qt::Key_Return}, mrOk},
        {kbWarning, Focus::Ok, {Qt::Key_Space}, mrOk},
        {kbInformationOnce, Focus::None, {Qt::Key_Return}, 0},
        {kbInformationOnce, Focus::Ok, {Qt::Key_Return}, 0},
        {kbWarningOnce, Focus::Check, {Qt::Key_Return}, 0},
        {kbWarningOnce, Focus::Check, {Qt::Key_Space, Qt::Key_Return}, 1},
        {kbInformationOnce, Focus::Check, {Qt::Key_Space, Qt::Key_Space, Qt::Key_Return}, 0},
    };
    for (const Case& c : cases) {
        const std::string what = "type " + std::to_string(c.type) + ", focus " +
                                 std::to_string(static_cast<int>(c.focus)) + ", " +
                                 std::to_string(c.keys.size()) + " keys";
        WhenShown("TKvMessageBox", [&](QWidget* window) {
            auto* box = static_cast<TKvMessageBox*>(window);
            // For the check box, Space then Enter ticks it and answers OK, which gives 1. Space,
            // Space, Enter ticks and unticks it, which gives 0.
            for (Qt::Key key : c.keys)
                PressWithFocus(box, c.focus, key);
        });
        // Called with a fixed caption, since only the type decides the buttons and the answer. The
        // once types return the check mark here, not mrOk.
        EXPECT_EQ(KvMessageDlg("Boks", "Teksten", c.type), c.expected) << what;
    }
}

TEST_F(MessageBoxTest, TabMovesOnlyInsideTheOnceBoxAndTheFormBehindKeepsItsControl) {
    TestMainForm mainForm;
    // Nothing refers to this control again. It is there so that the focus coming back to Second
    // differs from the focus falling on the form's first control.
    new TestControl(&mainForm, "First");
    auto* second = new TestControl(&mainForm, "Second");
    ShowActive(&mainForm);
    CSetFocus(second, true);
    ASSERT_EQ(CurrentControl(), second);
    // Setting the focus above may have logged messages; only those sent while the box is open are
    // to count.
    second->log.Clear();
    std::vector<std::string> focused;
    WhenShown("TKvMessageBox", [&](QWidget* window) {
        auto* box = static_cast<TKvMessageBox*>(window);
        // The first entry is taken before any key, so it shows where the box itself put the focus.
        focused.push_back(CurrentControl() != nullptr ? CurrentControl()->objectName().toStdString() : "");
        for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab}) {
            // The target is looked up again for each key, because the key before has moved the
            // focus.
            QWidget* target =
                CurrentControl() != nullptr && box->isAncestorOf(CurrentControl()) ? CurrentControl() : box;
            QTest::keyClick(target, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            focused.push_back(CurrentControl() != nullptr ? CurrentControl()->objectName().toStdString()
                                                          : "");
        }
        // Space ticks the check box and Enter presses the default OK, which ends the modal call
        // with the flag set.
        QTest::keyClick(box->chkOption, Qt::Key_Space);
        QTest::keyClick(box->chkOption, Qt::Key_Return);
    });
    bool flag = false;
    KvWarningOnce("Pas på.", flag);
    // The box opens on the check box, Tab goes to OK, Tab wraps round past the hidden Nej to the
    // check box, and Shift+Tab wraps back to OK.
    EXPECT_EQ(focused, (std::vector<std::string>{"chkOption", "OkBut", "chkOption", "OkBut"}));
    EXPECT_TRUE(flag) << "Space ticks the check box, Enter answers OK";
    EXPECT_EQ(second->log.Count(KV_CANEXIT), 0) << "the form behind was asked to leave its control";
    EXPECT_EQ(CurrentControl(), second);
}

// The once boxes give 0 although the close presses OK: their answer is the check mark, and nobody
// ticked it. A question closes as Nej, never as Ja.
TEST_F(MessageBoxTest, ClosingFromTheTitleBarAnswersNejOrTheOnlyButton) {
    struct Case {
        int type;
        int expected;
    };
    const Case cases[] = {{kbQuestion, mrNo}, {kbInformation, mrOk},  {kbWarning, mrOk},
                          {kbError, mrOk},    {kbInformationOnce, 0}, {kbWarningOnce, 0}};
    for (const Case& c : cases) {
        WhenShown("TKvMessageBox", [](QWidget* window) { SystemClose(window); });
        EXPECT_EQ(KvMessageDlg("Boks", "Teksten", c.type), c.expected) << c.type;
    }
}

// The cancel button exists in this box too, but it is hidden, and Escape must not press a hidden
// button.
TEST_F(MessageBoxTest, EscapeDoesNothingInABoxWithoutNej) {
    bool escaped = false;
    WhenShown("TKvMessageBox", [&](QWidget* window) {
        auto* box = static_cast<TKvMessageBox*>(window);
        PressInBox(box, Qt::Key_Escape);
        QCoreApplication::processEvents();
        // True means that the box outlived the key. Posted events are run first, so that a close
        // that was only queued would have happened by now.
        escaped = box->isVisible();
        // The box still needs an answer, or the modal call below would not return.
        QTest::mouseClick(box->OkBut, Qt::LeftButton);
    });
    EXPECT_EQ(KvMessageDlg("Information", "Hej", kbInformation), mrOk);
    EXPECT_TRUE(escaped) << "the box was still open after Escape";
}

// Three cases: ticked sets the flag, a set flag keeps both kinds of box away, and an unticked box
// leaves the flag false.
TEST_F(MessageBoxTest, TheOnceBoxSetsTheFlagFromItsCheckBoxAndIsNotShownAgain) {
    bool flag = false;
    WhenShown("TKvMessageBox", [](QWidget* window) {
        auto* box = static_cast<TKvMessageBox*>(window);
        box->chkOption->SetChecked(true);
        QTest::mouseClick(box->OkBut, Qt::LeftButton);
    });
    KvInformationOnce("Husk at gemme.", flag);
    EXPECT_TRUE(flag);

    // The capture starts after the first box, whose recorder line would otherwise be in it. No
    // action is set up for the next two calls, as no box may appear.
    TraceCapture trace;
    KvInformationOnce("Husk at gemme.", flag);
    KvWarningOnce("Husk at gemme.", flag);
    EXPECT_TRUE(trace.Lines().empty()) << "no box, no recorder line";

    // A fresh flag, since the first is already true and would suppress the box.
    bool other = false;
    WhenShown("TKvMessageBox", [](QWidget* window) {
        QTest::mouseClick(static_cast<TKvMessageBox*>(window)->OkBut, Qt::LeftButton);
    });
    KvWarningOnce("Husk at gemme.", other);
    EXPECT_FALSE(other) << "not ticked: shown again next time";
}

// The main form's first control is deliberately not the one with the focus. A restore that only
// activated the window could otherwise pass by landing on the first control.
TEST_F(MessageBoxTest, TheControlThatHadTheFocusHasItAgainAfterTheBox) {
    TestMainForm mainForm;
    auto* first = new TestControl(&mainForm, "First");
    auto* second = new TestControl(&mainForm, "Second");
    ShowActive(&mainForm);
    CSetFocus(second, true);
    ASSERT_EQ(CurrentControl(), second);
    bool okButtonFocused = false;
    WhenShown("TKvMessageBox", [&](QWidget* window) {
        auto* box = static_cast<TKvMessageBox*>(window);
        // Noted while the box is open, because the focus has moved back by the time KvInformation
        // returns.
        okButtonFocused = CurrentControl() == box->OkBut;
        QTest::mouseClick(box->OkBut, Qt::LeftButton);
    });
    KvInformation("Gemt.");
    ProcessPosted();
    EXPECT_TRUE(okButtonFocused) << "the box placed the focus on its button";
    // Both records of the focus are checked: the framework's current control and the form's own Qt
    // focus widget.
    EXPECT_EQ(CurrentControl(), second);
    EXPECT_EQ(mainForm.focusWidget(), second);
    (void)first;
}

// The geometry is complete when the constructor returns, so neither box has to be shown.
TEST_F(MessageBoxTest, ALongTextWrapsAndTheBoxGrowsInHeightOnly) {
    TKvMessageBox shortBox("Information", kbInformation, "Kort.");
    std::string words;
    // 80 times the 7 characters of "ordene " makes 560 characters, too long for one line of the
    // label.
    for (int i = 0; i < 80; ++i)
        words += "ordene ";
    TKvMessageBox longBox("Information", kbInformation, words);
    EXPECT_EQ(longBox.width(), shortBox.width());
    EXPECT_EQ(longBox.width(), 520);
    EXPECT_GT(longBox.height(), shortBox.height());
    // 520 less the margin of 14 on either side leaves 492 for the text, however long it is.
    EXPECT_EQ(longBox.txtCnt->width(), 520 - 28);
    EXPECT_GT(longBox.OkBut->y(), shortBox.OkBut->y());
}

// Runs with the "-C" switch and a log file in a folder of its own. The inherited TearDown switches
// batch mode off and removes the path from the environment.
class BatchModeTest : public MessageBoxTest {
protected:
    void SetUp() override {
        log_ = folder_.Path() / "batch.log";
        // The path is in the environment before the switches are read, as the log already has its
        // start line when the first message comes.
        setenv("KORVANE_BATCH_LOG", log_.c_str(), 1);
        InitProgramSwitches({"-C"});
    }
    std::string Log() const {
        // Read as binary so that the "\r\n" line ends survive, then converted from code page 1252
        // so that "ø" and "æ" compare equal to the UTF-8 literals.
        std::ifstream in(log_, std::ios::binary);
        return Cp1252ToUtf8(std::string(std::istreambuf_iterator<char>(in), {}));
    }

    TempFolder folder_;
    std::filesystem::path log_;
};

TEST_F(BatchModeTest, NoBoxIsShownTheDefaultButtonAnswersAndTheLogGetsTheLine) {
    // Needed for the KvError case: only after this does the general library's KvError end up in
    // the framework's box and so in the batch log.
    InstallFrameworkMessageBoxes();
    TraceCapture trace;
    struct Case {
        std::function<int()> call;
        int expected;
        const char* line;
    };
    // KvError has no answer, so its case returns a 0 of its own. The once warning gives 1 because
    // the batch answer mrOk is not 0 and so sets the flag.
    const Case cases[] = {
        {[] { return KvQuestion("Slet posten?"); }, mrNo, "Message <Spørgsmål: Slet posten?> : Svar = Nej"},
        {[] { return KvMessageDlg("Information", "Hej", kbInformation); }, mrOk,
         "Message <Information: Hej> : Svar = OK/Ja/Fortsæt"},
        {[] {
             KvError("Filen mangler.");
             return 0;
         },
         0, "Message <Fejl: Filen mangler.> : Svar = OK/Ja/Fortsæt"},
        {[] {
             bool flag = false;
             KvWarningOnce("Pas på.", flag);
             return flag ? 1 : 0;
         },
         1, "Message <Advarsel: Pas på.> : Svar = OK/Ja/Fortsæt"},
    };
    // The whole file is compared, start line included, so a missing, doubled or extra line fails
    // the test as well as a wrong one.
    std::string expected = ">>> Start\r\n";
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.expected) << c.line;
        expected += std::string(c.line) + "\r\n";
    }
    EXPECT_EQ(Log(), expected);
    // The recorder line is written in batch mode too, ahead of the log line.
    EXPECT_TRUE(trace.Has("MSGBOX: Spørgsmål: Slet posten?"));
}

TEST_F(BatchModeTest, AnExceptionShownByTheApplicationGoesToTheLogAndAbortStaysSilent) {
    InstallFrameworkMessageBoxes();
    // The application's name becomes the caption, so the log line begins with "Mark" and not with
    // "Fejl".
    QCoreApplication::setApplicationName("Mark");
    KvShowException("Owner is not a TWinControl");
    // Sent through the hook that serves uncaught exceptions. The log compared below has no second
    // message, which shows that EAbort wrote nothing.
    FrameworkHooks().applicationException(std::make_exception_ptr(EAbort()));
    QCoreApplication::setApplicationName(QString());
    EXPECT_EQ(Log(), ">>> Start\r\nMessage <Mark: Owner is not a TWinControl> : Svar = OK/Ja/Fortsæt\r\n");
}

} // namespace
} // namespace kvtest
