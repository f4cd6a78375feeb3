// Tests that a linked look-up cache never outlives a change of its table buffer.
#include "datalayer/buffers/buffer_cache_link.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "datalayer/buffers/bin_file.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

class CacheLinkTest : public ::testing::Test {
protected:
    void Remember() {
        const int32_t key = 1;
        const int32_t data = 2;
        cache.Add(&key, &data);
    }
    bool Remembered() {
        const int32_t key = 1;
        int32_t data = 0;
        return cache.Lookup(&key, &data);
    }

    TKvBuffer buffer{4, "Norm", 1};
    TCache cache{4, 4, 256, "Norm.Find"};
};

TEST_F(CacheLinkTest, ANotificationClearsTheCache) {
    TBufferCacheLink link(buffer, cache);
    Remember();
    buffer.Notify();
    EXPECT_FALSE(Remembered());
}

TEST_F(CacheLinkTest, ClearingTheBufferClearsTheCache) {
    TBufferCacheLink link(buffer, cache);
    const int32_t rec = 3;
    buffer.AddRec(&rec);
    Remember();
    buffer.Clear();
    EXPECT_FALSE(Remembered());
}

TEST_F(CacheLinkTest, ReloadingFromABinaryFileClearsTheCache) {
    const kvtest::TempFolder folder("kv_cachelink_");
    const auto path = folder / "norm.bin";
    const int32_t rec = 3;
    {
        TKvBuffer source(4, "Norm", 1);
        source.AddRec(&rec);
        TBinFile f(path.string());
        f.OpenWrite();
        source.SaveToBinFile(f);
        f.CloseWrite();
    }
    TBufferCacheLink link(buffer, cache);
    Remember();
    TBinFile f(path.string());
    f.OpenRead();
    buffer.LoadFromBinFile(f);
    f.CloseRead();
    EXPECT_EQ(buffer.RecCount(), 1);
    EXPECT_FALSE(Remembered());
}

TEST_F(CacheLinkTest, AfterTheLinkIsGoneTheCacheIsLeftAlone) {
    { TBufferCacheLink link(buffer, cache); }
    EXPECT_EQ(buffer.SubscriberCount(), 0);
    Remember();
    buffer.Notify();
    buffer.Clear();
    EXPECT_TRUE(Remembered());
}

} // namespace
} // namespace kv
