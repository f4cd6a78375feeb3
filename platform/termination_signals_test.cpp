/*
 * Raises real signals in the test process and checks that a TTerminationSignals object turns them
 * into a number from Received and a readable WakeFd, or leaves an ignored one alone. Each test
 * first sets the action of the signal it raises, since the object saves that action when made and
 * puts it back when it ends; the inner block is that lifetime. raise returns after the handler has
 * run, so the checks need no waiting.
 */
#include "platform/termination_signals.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <csignal>

namespace kv {
namespace {

bool Caught(int signal) {
    struct sigaction now = {};
    ::sigaction(signal, nullptr, &now);
    return now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN;
}

TEST(TerminationSignals, EachSignalBecomesARequestAndTheEndGivesTheEarlierActionBack) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        std::signal(signal, SIG_DFL);
        {
            const TTerminationSignals termination;
            EXPECT_EQ(TTerminationSignals::Received(), 0);
            ASSERT_EQ(::raise(signal), 0);
            EXPECT_EQ(TTerminationSignals::Received(), signal) << SignalName(signal);
            // A timeout of 0 asks without waiting: 1 while the byte is in the pipe, 0 once it is
            // drained.
            pollfd wake{termination.WakeFd(), POLLIN, 0};
            EXPECT_EQ(::poll(&wake, 1, 0), 1) << "the event loop is woken";
            termination.Drain();
            EXPECT_EQ(::poll(&wake, 1, 0), 0);
        }
        EXPECT_FALSE(Caught(signal)) << SignalName(signal) << " has its default action again";
    }
}

// Started under nohup, a hang-up is no request to end.
TEST(TerminationSignals, ASignalTheProcessWasStartedToIgnoreStaysIgnored) {
    std::signal(SIGHUP, SIG_IGN);
    {
        const TTerminationSignals termination;
        EXPECT_FALSE(Caught(SIGHUP));
        EXPECT_TRUE(Caught(SIGTERM));
        ASSERT_EQ(::raise(SIGHUP), 0);
        EXPECT_EQ(TTerminationSignals::Received(), 0);
    }
    struct sigaction now = {};
    ::sigaction(SIGHUP, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    // Default again, so that later tests do not inherit the ignored signal.
    std::signal(SIGHUP, SIG_DFL);
}

} // namespace
} // namespace kv
