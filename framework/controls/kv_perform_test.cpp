// CPerform, CPost and CFree: answers without a handler, failing handlers, posting order.
#include "framework/controls/kv_perform.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "datalayer/general/kv_exceptions.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/framework_test_doubles.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_control.h"
#include "framework/controls/test_application.h"

namespace kv {
namespace {

// Tests the message primitives with a scripted widget whose handler can answer, throw or be
// absent. What reaches its Perform is added to this shared list, so an empty list proves that
// nothing was dispatched. The fixture clears the list before a test and resets the framework hooks
// after it. No event loop runs here, so the tests of posted messages deliver them with
// sendPostedEvents.
std::vector<int> delivered;

// A suite widget whose dispatch is a function, recording what reached it.
class ScriptedControl : public QWidget, public TKvControl {
public:
    explicit ScriptedControl(QWidget* parent = nullptr) : QWidget(parent), TKvControl(this) {
        setObjectName("Scripted");
    }
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override {
        // Recorded before the handler runs, so a message whose handler throws is in the list too.
        delivered.push_back(msg);
        return handler ? handler(msg) : TKvControl::Perform(msg, wParam, lParam);
    }
    std::function<KvParam(int)> handler;
};

class CPerformTest : public ::testing::Test {
protected:
    void SetUp() override { delivered.clear(); }
    void TearDown() override { ResetFrameworkHooks(); }
};

TEST_F(CPerformTest, AnswersZeroWhereNoHandlerAnswers) {
    kvtest::TraceCapture trace;
    QObject foreign;
    TKvButton button;
    EXPECT_EQ(CPerform(nullptr, KV_ISSUITECONTROL), 0);
    EXPECT_EQ(trace.Lines(), std::vector<std::string>{" **** Control = nil in CPerform"});
    EXPECT_EQ(CPerform(&foreign, KV_ISSUITECONTROL), 0); // so 0 tells a foreign control
    // The button is a suite control, yet gives the same 0 as a foreign object for a message it has
    // no answer to.
    EXPECT_EQ(CPerform(&button, KV_GETGRID), 0);
    EXPECT_EQ(CPerform(&button, KV_ISSUITECONTROL), 1);
}

TEST_F(CPerformTest, SendsNothingIntoAFormBeingDestroyed) {
    kvtest::TraceCapture trace;
    kvtest::TKvBasisForm form;
    auto* control = new ScriptedControl(&form);
    control->handler = [](int) { return 7; };
    // Only the form is marked; the child counts as being destroyed because IsDestroying reaches
    // the form through its parents.
    form.BeginDestruction();
    EXPECT_EQ(CPerform(control, KV_ISSUITECONTROL), 0);
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(trace.Lines(),
              std::vector<std::string>{" **** CPerform: Scripted ComponentState = ( csDestroying)"});
    // Must leave the child alive: the form still owns it and deletes it at the end of the test.
    CFree(control);
    EXPECT_EQ(trace.Lines().back(), "Freeing Destroying component (Scripted)");
}

TEST_F(CPerformTest, FailingHandlerIsTracedAndAnswersARefusalToTheLeaveQuestions) {
    struct Case {
        int msg;
        KvParam expected;
    };
    // Covers each branch of RefusalAnswer. KV_CANCLOSE takes the default branch, so a failed
    // handler there answers 0.
    const Case cases[] = {
        {KV_ISSUITECONTROL, 0}, {KV_CANCLOSE, 0}, {KV_CANEXIT, 1}, {KV_CANLEAVEGROUP, 1}, {KV_POSTEDIT, -1}};
    ScriptedControl control;
    control.handler = [](int) -> KvParam { throw std::runtime_error("boom"); };
    for (const Case& c : cases) {
        // A new capture for each case, so that exactly one line is expected each time.
        kvtest::TraceCapture trace;
        EXPECT_EQ(CPerform(&control, c.msg, 2, 3), c.expected) << c.msg;
        ASSERT_EQ(trace.Lines().size(), 1u);
        EXPECT_EQ(trace.Lines()[0], "Unhandled Exception in CPerform: boom   -   CPerform: Scripted (" +
                                        std::to_string(c.msg) + ") WM_USER + " +
                                        std::to_string(c.msg - 1024) + " (2,3)");
    }
}

TEST_F(CPerformTest, FatalErrorsAndOtherObjectsPassThrough) {
    ScriptedControl control;
    control.handler = [](int) -> KvParam { throw EKvFatalErr("fatal"); };
    EXPECT_THROW(CPerform(&control, KV_CANEXIT), EKvFatalErr);
    // An int is no std::exception, so neither handler in CPerform matches and it arrives with its
    // type unchanged.
    control.handler = [](int) -> KvParam { throw 42; };
    EXPECT_THROW(CPerform(&control, KV_CANEXIT), int);
}

TEST_F(CPerformTest, PostedMessagesArriveInOrderAfterTheCurrentHandler) {
    ScriptedControl control;
    EXPECT_TRUE(CPost(&control, KV_CLICK));
    EXPECT_TRUE(CPost(&control, KV_ENTER));
    EXPECT_TRUE(CPost(&control, KV_EXIT));
    // Posting alone dispatches nothing; the three messages wait in Qt's queue until the next call.
    EXPECT_TRUE(delivered.empty());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(delivered, (std::vector<int>{KV_CLICK, KV_ENTER, KV_EXIT}));
    EXPECT_TRUE(CPost(nullptr, KV_CLICK));
}

TEST_F(CPerformTest, PostedMessageToADeletedTargetIsDropped) {
    auto* control = new ScriptedControl;
    CPost(control, KV_CLICK);
    delete control;
    // Qt removes the pending events of a QObject when it is destroyed, so nothing is left to
    // deliver here.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(delivered.empty());
}

TEST_F(CPerformTest, PostedMessageRunsLikeAWindowProcedureAndItsErrorReachesTheApplication) {
    std::vector<std::string> errors;
    // The hook gets an exception_ptr, whose text can be read only by throwing it again.
    FrameworkHooks().applicationException = [&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            errors.push_back(e.what());
        }
    };
    ScriptedControl control;
    control.handler = [](int) -> KvParam { throw std::runtime_error("in the click"); };
    CPost(&control, KV_CLICK);
    // The same exception under CPerform would end as a trace line and the answer 0; on the posted
    // path it has to reach the application hook instead.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(errors, std::vector<std::string>{"in the click"});
}

} // namespace
} // namespace kv
