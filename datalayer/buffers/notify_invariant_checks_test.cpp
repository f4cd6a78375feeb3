// The hub's invariant checks of the export libraries' build: each broken rule raises the assertion
// error and leaves the hub and the notifiers as they were; without the checks nothing raises.
#include "datalayer/buffers/notification_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "datalayer/general/kv_exceptions.h"

namespace kv {
namespace {

// Breaks one rule of registrations, batches or links at a time on a system built with its checks
// turned on, and expects an assertion error with the exact text of that rule. The helper runs the
// offending call and reports a failure when nothing is raised; the tests then read counts and
// lists to see that the rejected call changed nothing. One test repeats such calls on a system
// built without the argument, where they pass quietly apart from a lone EndUpdate.
void ExpectAssertion(const std::function<void()>& call, const std::string& check) {
    try {
        call();
        ADD_FAILURE() << "no assertion error for " << check;
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "Assertion failure (notify: " + check + ")");
        EXPECT_EQ(e.HelpContext(), 0);
    }
}

TEST(NotifyInvariantChecks, ASecondRegistrationRaisesAndOneEntryStays) {
    TNotificationSystem system(true);
    TNotifier n(&system);
    ASSERT_EQ(system.Count(), 1);
    ExpectAssertion([&] { system.Register(&n); }, "Register: notifier already registered");
    EXPECT_EQ(system.Count(), 1);
    system.Unregister(&n);
    ExpectAssertion([&] { system.Unregister(&n); }, "Unregister: notifier not registered");
    EXPECT_EQ(system.Count(), 0);
}

TEST(NotifyInvariantChecks, ALoneEndUpdateRaisesAndTheCountStaysAtZero) {
    TNotificationSystem system(true);
    ExpectAssertion([&] { system.EndUpdate(); }, "EndUpdate: no batch begun");
    EXPECT_EQ(system.UpdateCount(), 0);
    system.BeginUpdate();
    system.EndUpdate();
    EXPECT_EQ(system.UpdateCount(), 0);
}

TEST(NotifyInvariantChecks, ListenersAndSourcesAreAddedOnceAndRemovedOnlyWhenListed) {
    TNotificationSystem system(true);
    TNotifier a(&system), b(&system);
    a.AddListener(&b);
    // The check in AddListener stops the call before it reaches b, so neither list gets a second
    // entry.
    ExpectAssertion([&] { a.AddListener(&b); }, "AddListener: listener already listed");
    EXPECT_EQ(a.Listeners().size(), 1u);
    ExpectAssertion([&] { b.AddSource(&a); }, "AddSource: source already listed");
    EXPECT_EQ(b.Sources().size(), 1u);
    // Takes the link away at both ends, which is why RemoveSource finds nothing to remove below.
    a.RemoveListener(&b);
    EXPECT_TRUE(a.Listeners().empty());
    EXPECT_TRUE(b.Sources().empty());
    ExpectAssertion([&] { a.RemoveListener(&b); }, "RemoveListener: listener not listed");
    ExpectAssertion([&] { b.RemoveSource(&a); }, "RemoveSource: source not listed");
}

TEST(NotifyInvariantChecks, DeliveringAChangeNewerThanTheNotifiersStampRaisesUnlessNeverStamped) {
    TNotificationSystem system(true);
    TNotifier older(&system), source(&system), fresh(&system);
    int delivered = 0;
    for (TNotifier* n : {&older, &fresh})
        n->OnDeliver = [&](TNotifier&) {
            ++delivered;
            return false;
        };
    older.Changed();
    source.Changed();
    // older's own change has already run its handler once, so counting starts again here.
    delivered = 0;
    ASSERT_GT(source.Stamp(), older.Stamp());
    ASSERT_EQ(fresh.Stamp(), -1);
    ExpectAssertion([&] { older.Deliver(source); }, "Deliver: source stamped after the notifier");
    // A notifier never stamped takes any change; one with nothing pending delivers nothing.
    fresh.Deliver(source);
    EXPECT_EQ(delivered, 0);
    // Propagating first gives older the source's stamp and marks it pending, the two things
    // Deliver asks for.
    older.Propagate(source);
    older.Deliver(source);
    EXPECT_EQ(delivered, 1);
}

TEST(NotifyInvariantChecks, WithoutTheChecksTheSameCallsAreQuiet) {
    TNotificationSystem system;
    TNotifier a(&system), b(&system), source(&system);
    system.Register(&a);
    EXPECT_EQ(system.Count(), 3);
    a.AddListener(&b);
    a.RemoveListener(&b);
    a.RemoveListener(&b);
    a.Changed();
    source.Changed();
    // source's stamp is newer than a's, but with the checks off Deliver goes on and returns
    // because a has nothing pending.
    a.Deliver(source);
    EXPECT_THROW(system.EndUpdate(), EKvNonFatalErr);
}

TEST(NotifyInvariantChecks, NotifiersLinkedBothWaysDieQuietlyUnderTheChecks) {
    TNotificationSystem system(true);
    auto a = std::make_unique<TNotifier>(&system);
    auto b = std::make_unique<TNotifier>(&system);
    a->AddListener(b.get());
    b->AddListener(a.get());
    // The destructor edits b's lists directly instead of calling RemoveListener and RemoveSource,
    // so no link check runs in it.
    a.reset();
    EXPECT_TRUE(b->Listeners().empty());
    EXPECT_TRUE(b->Sources().empty());
    EXPECT_EQ(system.Count(), 1);
}

TEST(NotifyInvariantChecks, AFailedCheckAtTheOtherEndOfALinkChangesNeitherEnd) {
    TNotificationSystem system(true);
    TNotifier a(&system), b(&system);
    // b lists a as its source although a does not list b: linking them again must fail whole.
    b.AddSource(&a);
    // a's own check passes, since it lists no listener; the error comes from b.AddSource, which
    // runs before a adds b to its list.
    ExpectAssertion([&] { a.AddListener(&b); }, "AddSource: source already listed");
    EXPECT_TRUE(a.Listeners().empty());
    EXPECT_EQ(b.Sources().size(), 1u);
    b.RemoveSource(&a);
}

} // namespace
} // namespace kv
