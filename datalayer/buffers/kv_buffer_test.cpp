// Tests of change notification on table buffers: subscribers, update bracket, locks and stamps.
#include "datalayer/buffers/kv_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "datalayer/general/kv_exceptions.h"

namespace kv {
namespace {

// A buffer that counts ClearModified and can say whether it wants to notify.
class TestBuffer : public TKvBuffer {
public:
    // Records are four bytes long, so a single int32_t serves as a whole record in the AddRec and
    // LoadRows test.
    TestBuffer() : TKvBuffer(4, "Test", 1) {}
    bool AutoNotify() override { return autoNotify; }
    void ClearModified() override { ++clearModified; }
    // What a descendant does after changing its content.
    void Changed() {
        // Stamp and clear hooks come first, even inside an update bracket; only the notification
        // depends on the bracket.
        ContentChanged();
        if (!IsUpdating())
            Notify();
    }
    bool autoNotify = true;
    int clearModified = 0;
};

// A subscriber with a name and something to do when called.
struct Subscriber {
    Subscriber(std::string n, std::vector<std::string>& l) : name(std::move(n)), log(l) {}
    void Called(TKvBuffer& sender) {
        log.push_back(name);
        if (action)
            action(sender);
    }
    // Each call builds an equal callback, since object and method are the same, so a test can
    // unsubscribe with a fresh one.
    TBufferCallback Callback() { return MethodCallback<&Subscriber::Called>(*this); }
    std::string name;
    std::vector<std::string>& log;
    std::function<void(TKvBuffer&)> action;
};

class KvBufferTest : public ::testing::Test {
protected:
    Subscriber& Add(const std::string& name) {
        subs.emplace_back(std::make_unique<Subscriber>(name, log));
        buffer.Subscribe(subs.back()->Callback());
        return *subs.back();
    }
    // Empties the log first, so the result holds the calls of this one notification only.
    std::vector<std::string> Notified() {
        log.clear();
        buffer.Notify();
        return log;
    }

    TestBuffer buffer;
    std::vector<std::string> log;
    // Held by pointer because the callbacks carry the subscriber's address, which must not move
    // when the vector grows.
    std::vector<std::unique_ptr<Subscriber>> subs;
};

using Log = std::vector<std::string>;

TEST_F(KvBufferTest, CreationLeavesTheBufferIdle) {
    EXPECT_EQ(buffer.GetMode(), RAMTableModeNotifying);
    EXPECT_EQ(buffer.GetChangeStamp(), 0);
    EXPECT_EQ(buffer.GetLockCount(), 0);
    EXPECT_FALSE(buffer.IsUpdating());
    EXPECT_EQ(buffer.SubscriberCount(), 0);
}

// The list goes from a, b, a to b, a and then to b as the first match is removed each time. The
// third removal of a finds nothing and does nothing.
TEST_F(KvBufferTest, SubscribersAreCalledInOrderAndOnceForEachSubscription) {
    Subscriber& a = Add("a");
    Add("b");
    buffer.Subscribe(a.Callback());
    EXPECT_EQ(Notified(), (Log{"a", "b", "a"}));
    buffer.Unsubscribe(a.Callback());
    EXPECT_EQ(Notified(), (Log{"b", "a"}));
    buffer.Unsubscribe(a.Callback());
    buffer.Unsubscribe(a.Callback());
    EXPECT_EQ(Notified(), (Log{"b"}));
}

// Both changes made by a are queued. The walk skips c because its removal is pending, and does not
// reach late because that is not in the list yet.
TEST_F(KvBufferTest, ChangesOfTheSubscriptionsDuringANotificationWaitForItsEnd) {
    Subscriber& a = Add("a");
    Subscriber& b = Add("b");
    Subscriber& c = Add("c");
    Subscriber late("late", log);
    a.action = [&](TKvBuffer& s) {
        s.Unsubscribe(c.Callback());  // its turn has not come: skipped now, gone afterwards
        s.Subscribe(late.Callback()); // not called now, called next time
    };
    EXPECT_EQ(Notified(), (Log{"a", "b"}));
    // One removed and one added leave a, b and late.
    EXPECT_EQ(buffer.SubscriberCount(), 3);
    a.action = nullptr;
    EXPECT_EQ(Notified(), (Log{"a", "b", "late"}));
    (void)b;
}

// The queue is replayed in order, so passer is added and then removed. Replayed the other way
// round, the removal would find nothing and passer would stay.
TEST_F(KvBufferTest, SubscribedAndUnsubscribedDuringANotificationEndsUnsubscribed) {
    Subscriber& a = Add("a");
    Subscriber passer("passer", log);
    a.action = [&](TKvBuffer& s) {
        s.Subscribe(passer.Callback());
        s.Unsubscribe(passer.Callback());
    };
    Notified();
    a.action = nullptr;
    EXPECT_EQ(Notified(), (Log{"a"}));
}

// The outer walk calls a at depth 1, whose change starts a second walk at depth 2 that calls a and
// b; the outer walk then goes on to b. That gives a, a, b, b. The end of the inner walk only
// lowers the depth to 1, so late stays queued until the outer one ends.
TEST_F(KvBufferTest, ANestedNotificationAppliesNothingUntilTheOutermostEnds) {
    Subscriber& a = Add("a");
    Add("b");
    Subscriber late("late", log);
    int depthInside = 0;
    a.action = [&](TKvBuffer& s) {
        if (s.GetNotifyDepth() == 1) {
            s.Subscribe(late.Callback());
            buffer.Changed(); // changes the buffer from inside its own notification
        } else {
            depthInside = s.GetNotifyDepth();
        }
    };
    EXPECT_EQ(Notified(), (Log{"a", "a", "b", "b"}));
    EXPECT_EQ(depthInside, 2);
    EXPECT_EQ(buffer.GetNotifyDepth(), 0);
    // Both the inner and the outer notification ran to completion, and each clears the marks.
    EXPECT_EQ(buffer.clearModified, 2);
    a.action = nullptr;
    EXPECT_EQ(Notified(), (Log{"a", "b", "late"}));
}

// The exception ends the walk before b is reached. On the way out the depth returns to 0 and the
// queue is applied, removing a and adding late, so the list is b, late before direct joins it.
TEST_F(KvBufferTest, ARaisingSubscriberLeavesTheMachineryUsable) {
    Subscriber& a = Add("a");
    Add("b");
    Subscriber late("late", log);
    a.action = [&](TKvBuffer& s) {
        s.Unsubscribe(a.Callback());
        s.Subscribe(late.Callback());
        throw EKvNonFatalErr("subscriber failed");
    };
    log.clear();
    EXPECT_THROW(buffer.Changed(), EKvNonFatalErr);
    EXPECT_EQ(log, (Log{"a"}));
    EXPECT_EQ(buffer.GetNotifyDepth(), 0);
    EXPECT_EQ(buffer.clearModified, 0); // the changes count as not yet reported

    // Subscriptions act at once again and the deferred ones were applied.
    Subscriber direct("direct", log);
    buffer.Subscribe(direct.Callback());
    EXPECT_EQ(Notified(), (Log{"b", "late", "direct"}));
    EXPECT_EQ(buffer.clearModified, 1);
}

TEST_F(KvBufferTest, UpdateBracketNotifiesOnceAtItsEnd) {
    Add("a");
    buffer.BeginUpdate();
    buffer.BeginUpdate(); // a flag, not a count
    buffer.Changed();
    buffer.Changed();
    // Notify called directly is refused as well while the bracket is open, not only the call that
    // Changed leaves out.
    EXPECT_TRUE(Notified().empty());
    log.clear();
    // One end closes both begins, because the second only set a flag that was already set.
    buffer.EndUpdate();
    EXPECT_FALSE(buffer.IsUpdating());
    EXPECT_EQ(log, (Log{"a"}));
    EXPECT_EQ(buffer.clearModified, 1);

    // With AutoNotify false the bracket still closes, but telling the subscribers is left to an
    // explicit Notify.
    buffer.autoNotify = false;
    log.clear();
    buffer.BeginUpdate();
    buffer.EndUpdate();
    EXPECT_TRUE(log.empty());
}

TEST_F(KvBufferTest, LocksNestAndTheLastUnlockNotifies) {
    Add("a");
    buffer.LockNotifications();
    buffer.LockNotifications();
    // No bracket is open, so Changed does call Notify, which returns at once because the lock
    // count is 2.
    buffer.Changed();
    log.clear();
    buffer.UnlockNotifications();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(buffer.GetLockCount(), 1);
    buffer.UnlockNotifications();
    EXPECT_EQ(log, (Log{"a"}));

    // Still updating: the unlock does not notify.
    log.clear();
    buffer.BeginUpdate();
    buffer.LockNotifications();
    // The count reaches 0 and Notify is called, but it returns because the bracket is still open;
    // EndUpdate then delivers the notification.
    buffer.UnlockNotifications();
    EXPECT_TRUE(log.empty());
    buffer.EndUpdate();
    EXPECT_EQ(log, (Log{"a"}));

    buffer.autoNotify = false;
    log.clear();
    buffer.LockNotifications();
    buffer.UnlockNotifications();
    EXPECT_TRUE(log.empty());
}

TEST_F(KvBufferTest, UnlockWithoutALockRaisesAndChangesNothing) {
    Add("a");
    try {
        buffer.UnlockNotifications();
        FAIL() << "no EKvNonFatalErr";
    } catch (const EKvNonFatalErr& e) {
        EXPECT_STREQ(e.what(), "TKvBuffer.UnlockNotifications: LockCount < 1");
    }
    // Had the failed unlock counted down to -1, the lock and unlock below would end at -1 instead
    // of passing through 1 to 0.
    EXPECT_EQ(buffer.GetLockCount(), 0);
    EXPECT_TRUE(log.empty());
    buffer.LockNotifications();
    buffer.UnlockNotifications();
    EXPECT_EQ(log, (Log{"a"}));
}

// Refused notifications leave the counter alone: it stays at 1 under the lock, becomes 2 through
// the notification of the unlock, and stays there inside the bracket.
TEST_F(KvBufferTest, ClearModifiedFollowsEveryCompletedNotificationOnly) {
    buffer.Notify(); // no subscribers: still completed
    EXPECT_EQ(buffer.clearModified, 1);
    buffer.LockNotifications();
    buffer.Notify();
    EXPECT_EQ(buffer.clearModified, 1);
    buffer.UnlockNotifications();
    EXPECT_EQ(buffer.clearModified, 2);
    buffer.BeginUpdate();
    buffer.Notify();
    EXPECT_EQ(buffer.clearModified, 2);
}

// Only the order of stamps is compared, never exact values, because the counter is shared by the
// whole process and other tests may have advanced it.
TEST(KvBufferStamps, ALaterChangeHasALargerStampWhicheverBuffer) {
    TestBuffer first;
    TestBuffer second;
    first.Changed();
    second.Changed();
    EXPECT_GT(first.GetChangeStamp(), 0);
    EXPECT_GT(second.GetChangeStamp(), first.GetChangeStamp());
    first.Changed();
    EXPECT_GT(first.GetChangeStamp(), second.GetChangeStamp());
}

TEST(KvBufferClearHooks, ClearingOrLoadingRowsCallsTheHooksAndRenewsTheStamp) {
    TestBuffer buffer;
    std::vector<std::string> log;
    Subscriber hook("hook", log);
    Subscriber sub("sub", log);
    buffer.AddClearHook(hook.Callback());
    buffer.Subscribe(sub.Callback());
    const int32_t rec = 5;
    buffer.AddRec(&rec);

    int32_t stamp = buffer.GetChangeStamp();
    buffer.Clear();
    // The log was not emptied after AddRec, so this also shows that AddRec on a plain TKvBuffer
    // calls neither the hook nor the subscriber.
    EXPECT_EQ(log, (Log{"hook"}));
    EXPECT_GT(buffer.GetChangeStamp(), stamp);

    int32_t left = 2;
    auto rows = [&](void* r) {
        std::memcpy(r, &rec, sizeof rec);
        // True for left at 2 and 1, false at 0: two rows are offered, and the third call reports
        // the end although it has filled r too.
        return left-- > 0;
    };
    log.clear();
    stamp = buffer.GetChangeStamp();
    buffer.LoadRows(10, rows);
    EXPECT_EQ(log, (Log{"hook"}));
    EXPECT_GT(buffer.GetChangeStamp(), stamp);

    log.clear();
    buffer.LoadRows(10, [](void*) { return false; }); // nothing came: nothing changed
    EXPECT_TRUE(log.empty());

    buffer.RemoveClearHook(hook.Callback());
    buffer.Clear();
    EXPECT_TRUE(log.empty());
}

// ContentChanged walks a copy that still holds second, but looks each hook up in the live list
// before calling it.
TEST(KvBufferClearHooks, AHookRemovedByAnEarlierOneIsNotCalled) {
    TestBuffer buffer;
    std::vector<std::string> log;
    Subscriber first("first", log);
    Subscriber second("second", log);
    first.action = [&](TKvBuffer& b) { b.RemoveClearHook(second.Callback()); };
    buffer.AddClearHook(first.Callback());
    buffer.AddClearHook(second.Callback());
    buffer.Clear();
    EXPECT_EQ(log, (Log{"first"}));
}

} // namespace
} // namespace kv
