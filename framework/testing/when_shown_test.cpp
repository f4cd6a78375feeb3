// WhenShown: a window that nobody answers, or that stays open after its answer, fails the test by
// its class name and ends the modal loop, so that the test program always returns.
#include "framework/testing/when_shown.h"

#include <QTest>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "framework/controls/kv_button.h"
#include "framework/controls/test_application.h"
#include "framework/forms/kv_message_box.h"
#include "framework/forms/kv_popup_dialogs.h"

namespace kvtest {
namespace {

using namespace kv;
using namespace std::chrono_literals;

TEST(WhenShown, AnswersTheWindowOfItsClassInsideTheModalLoop) {
    WhenShown("TKvMessageBox", [](QWidget* window) {
        QTest::mouseClick(static_cast<TKvMessageBox*>(window)->OkBut, Qt::LeftButton);
    });
    EXPECT_EQ(KvQuestion("Skal posten gemmes?"), mrYes);
}

TEST(WhenShown, AWindowNobodyAnswersFailsByTheClassWaitedForAndItsLoopEnds) {
    TKvModalPopupDialog dialog;
    auto* ok = new TKvButton(&dialog);
    ok->SetModalResult(mrOk);
    int result = mrNone;
    EXPECT_NONFATAL_FAILURE(
        {
            WhenShown(
                "TKvMessageBox", [](QWidget*) {}, 300ms);
            result = dialog.ShowModal();
        },
        "no window of class TKvMessageBox was shown");
    EXPECT_EQ(result, mrCancel);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(WhenShown, AWindowLeftOpenByItsAnswerFailsAndIsClosedWithCancel) {
    // Even a close check that refuses does not keep the loop running.
    TKvModalPopupDialog dialog;
    dialog.OnCloseQuery = [](QObject*, bool& canClose) { canClose = false; };
    int result = mrNone;
    bool answered = false;
    EXPECT_NONFATAL_FAILURE(
        {
            WhenShown(
                "TKvModalPopupDialog", [&](QWidget*) { answered = true; }, 300ms);
            result = dialog.ShowModal();
        },
        "the window of class TKvModalPopupDialog was still open");
    EXPECT_TRUE(answered);
    EXPECT_EQ(result, mrCancel);
}

} // namespace
} // namespace kvtest
