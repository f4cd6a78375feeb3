// Guarded event calls: the texts of a handler's failure, what passes unchanged, the trace lines.
#include "framework/controls/guarded_call.h"

#include <QObject>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/controls/event_loop_guard.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/framework_test_doubles.h"
#include "platform/platform_errors.h"

namespace kv {
namespace {

// The failure text ends in a colon and a space because the exception's message is appended to it
// directly.
constexpr TGuardTexts PageBookTexts = {">> DoChanged. OnChanged", "<< DoChanged. OnChanged",
                                       "***** DoChanged. OnChanged, Unhandled App Exception: "};

// Runs the handler as an event of a component named PageBook1 and returns the fatal error's
// message. Anything that is not an EKvFatalErr leaves this function as it was thrown, which the
// test with the thrown int relies on.
std::string FatalMessageOf(const std::function<void()>& handler) {
    QObject book;
    book.setObjectName("PageBook1");
    try {
        GuardedEvent(&book, PageBookTexts, handler);
    } catch (const EKvFatalErr& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(GuardedCallTest, HandlerExceptionsBecomeTheFatalErrorWithTheLoggedLine) {
    struct Case {
        const char* what;
        std::function<void()> handler;
        std::string message;
    };
    // The first two rows go through the std::exception branch and get prefix, failure text and
    // message, led by "Original error: ". The two fatal rows are rethrown by the branch before it,
    // so their messages stay bare; with the branches swapped they would be wrapped as well.
    const Case cases[] = {
        {"runtime error", [] { throw std::runtime_error("disk full"); },
         "Original error: (PageBook1) ***** DoChanged. OnChanged, Unhandled App Exception: disk full"},
        {"suite exception", [] { throw EConvertError("'x' is not a valid integer value"); },
         "Original error: (PageBook1) ***** DoChanged. OnChanged, Unhandled App Exception: 'x' is not a "
         "valid integer "
         "value"},
        {"fatal error passes unchanged", [] { throw EKvFatalErr("Tabel mangler"); }, "Tabel mangler"},
        {"fatal descendant passes unchanged", [] { throw EKvIOErr("Unable to open"); }, "Unable to open"},
        {"handler that succeeds", [] {}, "(no error)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FatalMessageOf(c.handler), c.message) << c.what;
}

TEST(GuardedCallTest, AnythingThatIsNoExceptionPassesUnchanged) {
    // An int matches neither catch branch of GuardedEvent nor the one in FatalMessageOf.
    EXPECT_THROW(FatalMessageOf([] { throw 17; }), int);
}

TEST(GuardedCallTest, TracesAroundTheCallAndTheFailureLineInsteadOfTheClosing) {
    QObject book;
    book.setObjectName("PageBook1");
    {
        kvtest::TraceCapture trace;
        // The std::function type is spelled out because the template cannot deduce its handler
        // parameters from a bare lambda.
        GuardedEvent(&book, PageBookTexts, std::function<void()>([] {}));
        EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"(PageBook1) >> DoChanged. OnChanged",
                                                           "(PageBook1) << DoChanged. OnChanged"}));
    }
    {
        kvtest::TraceCapture trace;
        EXPECT_THROW(
            GuardedEvent(&book, PageBookTexts, std::function<void()>([] { throw std::runtime_error("x"); })),
            EKvFatalErr);
        // The failure line is traced without "Original error: ", which is put only into the thrown
        // message. The throw leaves GuardedEvent before its closing line.
        EXPECT_EQ(trace.Lines(), (std::vector<std::string>{
                                     "(PageBook1) >> DoChanged. OnChanged",
                                     "(PageBook1) ***** DoChanged. OnChanged, Unhandled App Exception: x"}));
    }
    {
        kvtest::TraceCapture trace;
        GuardedEvent(&book, PageBookTexts, std::function<void()>());
        EXPECT_TRUE(trace.Lines().empty()); // an unassigned handler is not called at all
    }
}

TEST(GuardedCallTest, QuestionHandlerAnswersThroughItsPresetValue) {
    QObject box;
    const std::function<void(QObject*, bool&)> refuse = [](QObject*, bool& allow) { allow = false; };
    bool allow = true;
    // allow is forwarded as a reference, so the handler changes this very variable; a copy would
    // leave the preset true standing.
    GuardedEvent(&box, PageBookTexts, refuse, &box, allow);
    EXPECT_FALSE(allow);
    allow = true;
    // An unassigned handler returns at once and the preset true stays, which means permission.
    GuardedEvent(&box, PageBookTexts, std::function<void(QObject*, bool&)>(), &box, allow);
    EXPECT_TRUE(allow);
}

// The error ends in the applicationException hook and the question is answered with false. The
// second question succeeds without touching the hook, so the count stays at 1.
TEST(GuardedCallTest, AQuestionThatFailsAtTheEventLoopIsARefusal) {
    int reported = 0;
    FrameworkHooks().applicationException = [&](std::exception_ptr) { ++reported; };
    EXPECT_FALSE(
        AskFromEventLoop([]() -> bool { throw EKvFatalErr("Original error: (Form1) close failed"); }));
    EXPECT_TRUE(AskFromEventLoop([] { return true; }));
    EXPECT_EQ(reported, 1);
    // The hook holds a reference to the local reported, so it must be removed before this test
    // returns.
    ResetFrameworkHooks();
}

} // namespace
} // namespace kv
