#include "platform/folder_lock.h"

#include <gtest/gtest.h>

#include "testing/temp_folder.h"

namespace kv {
namespace {

TEST(FolderLockTest, OneHolderAtATimeAndTheLockEndsWithItsHolder) {
    kvtest::TempFolder dir("kv_lock_");
    auto first = FolderLock::TryAcquire(dir / "EvLedger", ".lock");
    ASSERT_TRUE(first);
    // flock locks belong to the open file, so a second open in the same process is refused too.
    EXPECT_FALSE(FolderLock::TryAcquire(dir / "EvLedger", ".lock"));
    first.reset();
    EXPECT_TRUE(FolderLock::TryAcquire(dir / "EvLedger", ".lock"));
}

} // namespace
} // namespace kv
