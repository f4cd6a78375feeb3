// Tests of the timing probes and their lists.
#include "datalayer/general/tid_sonde.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/platform_errors.h"

namespace kv {
namespace {

using namespace std::chrono_literals;

// Checks probes through the process's list and through lists local to a test. The first test
// removes its probe again, because that list outlives the test and its count would otherwise stay
// raised. Timing checks use real sleeps and lower bounds only, since a sleep may last longer than
// asked.
TEST(TidSonde, CreateRegistersTheProbeInTheProcessList) {
    const int before = TidSondeList().Count();
    tTidSonde& probe = tTidSonde::Create("KopiDyrk");
    ASSERT_EQ(TidSondeList().Count(), before + 1);
    // Probes are appended, so the new one sits at the old count.
    EXPECT_EQ(TidSondeList().GetItem(before), &probe);
    EXPECT_EQ(probe.Name(), "KopiDyrk");
    EXPECT_TRUE(probe.Enabled());
    EXPECT_EQ(probe.Count(), 0);
    TidSondeList().Remove(&probe);
    EXPECT_EQ(TidSondeList().Count(), before);
}

TEST(TidSonde, MeasurementsBetweenStartAndStopAccumulate) {
    TTidSondeList list;
    tTidSonde& probe = list.Add("MarkOpstart");
    probe.Stop(); // not started: nothing happens
    EXPECT_EQ(probe.Elapsed(), tTidSonde::Clock::duration::zero());
    for (int i = 0; i < 2; ++i) {
        probe.Start();
        EXPECT_TRUE(probe.Running());
        std::this_thread::sleep_for(3ms);
        probe.Stop();
        EXPECT_FALSE(probe.Running());
    }
    EXPECT_EQ(probe.Count(), 2);
    // Two sleeps of at least 3 ms each must add up to 6 ms or more.
    EXPECT_GE(probe.Elapsed(), 6ms);
    const auto measured = probe.Elapsed();
    std::this_thread::sleep_for(2ms);
    // This Stop has no open measurement, so the 2 ms of idle time must not be added.
    probe.Stop();
    EXPECT_EQ(probe.Elapsed(), measured);
}

TEST(TidSonde, DisabledProbeDoesNotStartAndResetEnablesIt) {
    TTidSondeList list;
    tTidSonde& probe = list.Add("p");
    probe.Start();
    probe.Stop();
    probe.SetEnabled(false);
    // The count stays at the 1 from the first Start, as a refused Start is not counted.
    probe.Start();
    EXPECT_FALSE(probe.Running());
    EXPECT_EQ(probe.Count(), 1);
    probe.Reset();
    EXPECT_TRUE(probe.Enabled());
    EXPECT_EQ(probe.Count(), 0);
    EXPECT_EQ(probe.Elapsed(), tTidSonde::Clock::duration::zero());
}

TEST(TidSonde, ListOwnsItsProbesAndChecksPositions) {
    TTidSondeList list;
    list.Add("a");
    tTidSonde& b = list.Add("b");
    list.Add("c");
    // The reference b dangles from here on. The positions close up, so "c" moves from 2 to 1.
    list.Remove(&b);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(0)->Name(), "a");
    EXPECT_EQ(list.GetItem(1)->Name(), "c");
    EXPECT_THROW(list.GetItem(2), EListError);
    TTidSondeList other;
    list.Remove(&other.Add("elsewhere"));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(other.Count(), 1);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
} // namespace kv
