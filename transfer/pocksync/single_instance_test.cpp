// The single-instance guard against another holder of "KvUpdateMutex".
#include "transfer/pocksync/single_instance.h"

#include <gtest/gtest.h>

#include "platform/ipc/named_mutex.h"
#include "testing/environment_overrides.h"
#include "testing/temp_folder.h"

namespace kv::pocksync {
namespace {

// Plays two holders of one mutex name against each other: the guard, which keeps its lock in
// program-wide state, and a separate NamedMutex object. Since that state outlives the test, the
// last release is needed to leave the name free.
TEST(SingleInstanceGuard, ASecondInstanceIsRefusedUntilTheFirstReleases) {
    kvtest::TempFolder runtime;
    kvtest::EnvironmentOverrides environment;
    environment.Set("XDG_RUNTIME_DIR", runtime.Path().string());

    ASSERT_TRUE(singleInstanceGuard());
    EXPECT_FALSE(singleInstanceGuard()) << "a second call of this program";
    {
        ipc::NamedMutex other("KvUpdateMutex");
        EXPECT_FALSE(other.TryLock()) << "another program";
    }
    releaseSingleInstanceGuard();
    {
        ipc::NamedMutex other("KvUpdateMutex");
        ASSERT_TRUE(other.TryLock());
        EXPECT_FALSE(singleInstanceGuard()) << "another program holds it";
    }
    // The scope above destroyed the other mutex and its lock, so the name is free again.
    EXPECT_TRUE(singleInstanceGuard());
    releaseSingleInstanceGuard();
}

} // namespace
} // namespace kv::pocksync
