// Tests of change notification between notifiers: the two phases, stamps, batches and suspension.
#include "datalayer/buffers/notification_system.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datalayer/general/kv_exceptions.h"

namespace kv {
namespace {

using Log = std::vector<std::string>;

// Checks the order in which a change runs through linked notifiers by having handlers write to a
// shared log, which the tests compare as a whole. Make builds a notifier registered with the
// fixture's system and keeps it in a map by name; links are then drawn with AddListener and a
// change is started with Changed, Resume or EndUpdate. The expected logs show the propagate pass
// finished before the first delivery. Stamps, pending flags and payloads are read afterwards to
// see the state a change leaves behind.
class NotifierTest : public ::testing::Test {
protected:
    void SetUp() override { system.CreateRoot(); }

    // A notifier whose handlers write "p:<name>" and "d:<name>".
    TNotifier& Make(const std::string& name) {
        auto n = std::make_unique<TNotifier>(&system);
        n->OnPropagate = [this, name](TNotifier&) {
            log.push_back("p:" + name);
            // A name not yet in the map is inserted as false, so a notifier passes changes on
            // unless its test says otherwise.
            return stopPropagate[name];
        };
        n->OnDeliver = [this, name](TNotifier&) {
            log.push_back("d:" + name);
            return false;
        };
        notifiers[name] = std::move(n);
        return *notifiers[name];
    }

    TNotificationSystem system;
    std::map<std::string, std::unique_ptr<TNotifier>> notifiers;
    std::map<std::string, bool> stopPropagate;
    Log log;
};

TEST_F(NotifierTest, EveryListenerReactsOnceAlsoWhenReachedTwice) {
    TNotifier& a = Make("a");
    TNotifier& b = Make("b");
    TNotifier& c = Make("c");
    a.AddListener(&b);
    a.AddListener(&c);
    b.AddListener(&c);
    a.Changed();
    // c is reached first through b, because a's first listener is followed to its end; the direct
    // call from a then finds c's stamp equal and returns. In the second phase c's pending flag is
    // already cleared by then.
    EXPECT_EQ(log, (Log{"p:a", "p:b", "p:c", "d:a", "d:b", "d:c"}));
    EXPECT_FALSE(c.Pending());
    EXPECT_EQ(c.Stamp(), a.Stamp());
}

TEST_F(NotifierTest, ACycleEndsAfterOneRound) {
    TNotifier& a = Make("a");
    TNotifier& b = Make("b");
    a.AddListener(&b);
    b.AddListener(&a);
    a.Changed();
    // The call that comes back to a finds its stamp equal to b's and stops; in delivery a has
    // cleared its pending flag before passing on.
    EXPECT_EQ(log, (Log{"p:a", "p:b", "d:a", "d:b"}));
    log.clear();
    b.Changed();
    EXPECT_EQ(log, (Log{"p:b", "p:a", "d:b", "d:a"}));
}

TEST_F(NotifierTest, ANotifierCannotListenToItself) {
    TNotifier& a = Make("a");
    a.AddListener(&a);
    EXPECT_FALSE(a.HasListener(&a));
    a.Changed();
    EXPECT_EQ(log, (Log{"p:a", "d:a"}));
}

TEST_F(NotifierTest, APropagateAnsweringTrueKeepsTheChangeFromItsListeners) {
    TNotifier& a = Make("a");
    TNotifier& b = Make("b");
    TNotifier& c = Make("c");
    a.AddListener(&b);
    b.AddListener(&c);
    stopPropagate["b"] = true;
    a.Changed();
    // b sets its pending flag before its handler answers, so it still delivers; c was never marked
    // and stays silent when b passes the delivery on.
    EXPECT_EQ(log, (Log{"p:a", "p:b", "d:a", "d:b"}));
}

TEST_F(NotifierTest, ABatchAnnouncesEachAffectedNotifierOnce) {
    TNotifier& table = Make("table");
    TNotifier& derived = Make("derived");
    table.AddListener(&derived);
    system.BeginUpdate();
    // Each call only sets the pending flag, so three changes leave one mark and take no stamp.
    table.Changed();
    table.Changed();
    table.Changed();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(table.Pending());
    system.EndUpdate();
    EXPECT_EQ(log, (Log{"p:table", "p:derived", "d:table", "d:derived"}));
    EXPECT_EQ(table.Stamp(), system.Root()->Stamp());
}

TEST_F(NotifierTest, NestedBatchesAnnounceAtTheLastEnd) {
    TNotifier& a = Make("a");
    system.BeginUpdate();
    system.BeginUpdate();
    a.Changed();
    system.EndUpdate();
    EXPECT_TRUE(log.empty());
    system.EndUpdate();
    EXPECT_EQ(log, (Log{"p:a", "d:a"}));
}

TEST_F(NotifierTest, APayloadTravelsWithTheChangeAndABatchCarriesTheRootsPayload) {
    TNotifier& a = Make("a");
    TNotifier& b = Make("b");
    a.AddListener(&b);
    a.Payload()[0] = 42;
    a.Changed();
    EXPECT_EQ(b.Payload()[0], 42);
    system.BeginUpdate();
    a.Changed();
    system.EndUpdate();
    // The batch is announced from the root, whose zero payload replaces the 42 on its way to a and
    // b.
    EXPECT_EQ(a.Payload()[0], 0);
    EXPECT_EQ(b.Payload()[0], 0);
    a.Payload()[3] = 1;
    a.ClearPayload();
    EXPECT_EQ(a.Payload(), TNotifier::TPayload{});
}

TEST_F(NotifierTest, EndUpdateWithoutBeginRaisesAndTheCounterStaysAtZero) {
    TNotifier& a = Make("a");
    try {
        system.EndUpdate();
        FAIL() << "no EKvNonFatalErr";
    } catch (const EKvNonFatalErr& e) {
        EXPECT_STREQ(e.what(), "TNotificationSystem.EndUpdate: UpdateCount < 1");
    }
    EXPECT_FALSE(system.InBatch());
    a.Changed();
    EXPECT_EQ(log, (Log{"p:a", "d:a"}));
}

TEST_F(NotifierTest, ASuspendedListenerDeliversOnResume) {
    TNotifier& a = Make("a");
    TNotifier& b = Make("b");
    TNotifier& c = Make("c");
    a.AddListener(&b);
    b.AddListener(&c);
    b.Suspend();
    a.Changed();
    // Suspension stops only the delivery: b still passes the propagation on, so c is left pending
    // as well.
    EXPECT_EQ(log, (Log{"p:a", "p:b", "p:c", "d:a"}));
    EXPECT_TRUE(b.Pending());
    log.clear();
    // Resume takes a new stamp, so c, still holding a's older one, reacts again instead of
    // treating the change as known.
    b.Resume();
    // A fresh change of b's own: c hears of it again.
    EXPECT_EQ(log, (Log{"p:b", "p:c", "d:b", "d:c"}));
    EXPECT_FALSE(b.Pending());
    EXPECT_GT(b.Stamp(), a.Stamp());
}

TEST_F(NotifierTest, ASuspendedNotifiersOwnChangeWaitsForResume) {
    TNotifier& a = Make("a");
    a.Suspend();
    a.Changed();
    EXPECT_TRUE(log.empty());
    a.Resume();
    EXPECT_EQ(log, (Log{"p:a", "d:a"}));
}

TEST_F(NotifierTest, DestroyingEitherEndRemovesTheLinkBothWays) {
    TNotifier& a = Make("a");
    TNotifier& b = Make("b");
    TNotifier& c = Make("c");
    a.AddListener(&b);
    a.AddListener(&b); // twice: both links go
    c.AddListener(&a);
    const int before = system.Count();
    // The reference a dangles from here on, so the links are looked at from b and c.
    notifiers.erase("a");
    EXPECT_EQ(system.Count(), before - 1);
    EXPECT_TRUE(b.Sources().empty());
    EXPECT_FALSE(c.HasListener(nullptr));
    EXPECT_TRUE(c.Listeners().empty());

    TNotifier& d = Make("d");
    d.AddListener(&b);
    notifiers.erase("b");
    EXPECT_TRUE(d.Listeners().empty());
    log.clear();
    d.Changed();
    EXPECT_EQ(log, (Log{"p:d", "d:d"}));
}

TEST_F(NotifierTest, AnExceptionFromAHandlerReachesTheCallerAndTheNextChangeWorks) {
    TNotifier& a = Make("a");
    TNotifier& b = Make("b");
    a.AddListener(&b);
    bool fail = true;
    b.OnPropagate = [&](TNotifier&) -> bool {
        if (fail)
            throw EKvFatalErr("handler failed");
        log.push_back("p:b");
        return false;
    };
    EXPECT_THROW(a.Changed(), EKvFatalErr);
    fail = false;
    log.clear();
    // b took the failed change's stamp before its handler threw; the newer stamp of this change is
    // what gets past its check.
    a.Changed();
    EXPECT_EQ(log, (Log{"p:a", "p:b", "d:a", "d:b"}));

    system.BeginUpdate();
    fail = true;
    a.Changed();
    EXPECT_THROW(system.EndUpdate(), EKvFatalErr);
    EXPECT_FALSE(system.InBatch());
}

TEST(NotificationSystem, NotifiersWithoutASystemNeverBatchAndMayOutliveOne) {
    TNotifier loose(nullptr);
    int delivered = 0;
    loose.OnDeliver = [&](TNotifier&) {
        ++delivered;
        return false;
    };
    loose.Changed();
    EXPECT_EQ(delivered, 1);

    auto system = std::make_unique<TNotificationSystem>();
    auto n = std::make_unique<TNotifier>(system.get());
    EXPECT_EQ(n->System(), system.get());
    system->BeginUpdate();
    system->EndUpdate(); // makes the root itself when nobody did
    EXPECT_NE(system->Root(), nullptr);
    // n reports no system after this, so its own destructor skips Unregister.
    system.reset();
    EXPECT_EQ(n->System(), nullptr);
    n.reset();
}

TEST(NotifyStamps, StampsGrowByOne) {
    // The counter is shared by the whole process and other tests draw from it, so only the
    // difference is fixed.
    const int32_t first = NextNotifyStamp();
    EXPECT_EQ(NextNotifyStamp(), first + 1);
}

} // namespace
} // namespace kv
