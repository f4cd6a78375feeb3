// Tests that a linked look-up cache never outlives a change of its table buffer.
#include "datalayer/buffers/buffer_cache_link.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "datalayer/buffers/bin_file.h"
#include "datalayer/buffers/buffer_backend_fixture.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

// Checks that a linked look-up cache drops its entries whenever the buffer behind it changes, so
// that it cannot answer with stale values. The first fixture plants one entry by hand in a cache
// beside a plain memory buffer, changes the buffer and asks whether the entry survived. The second
// works on real rows: it remembers a key's position, writes through the buffer and compares the
// position found afterwards. The link objects are scoped, because both their lifetime and their
// order among the other subscribers matter to the results.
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
    // The record goes in before the entry is remembered, so that Clear is the one change that can
    // empty the cache.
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
    // The count proves that the load took place, so the empty cache below is not the result of a
    // load that did nothing.
    EXPECT_EQ(buffer.RecCount(), 1);
    EXPECT_FALSE(Remembered());
}

TEST_F(CacheLinkTest, AfterTheLinkIsGoneTheCacheIsLeftAlone) {
    { TBufferCacheLink link(buffer, cache); }
    // The link's destructor must withdraw its subscription, otherwise the calls below would reach
    // a link that no longer exists.
    EXPECT_EQ(buffer.SubscriberCount(), 0);
    Remember();
    buffer.Notify();
    buffer.Clear();
    EXPECT_TRUE(Remembered());
}

// A cache of key -> position over a database buffer, as a find by key keeps one.
class CacheLinkWriteTest : public test::BufferBackendTest {
protected:
    void SetUp() override {
        BufferBackendTest::SetUp();
        // A skip in the base SetUp does not end this override, so the rows must not be inserted
        // without a check.
        if (IsSkipped())
            return;
        for (int32_t id : {1, 2, 3})
            InsertRow(M_ENHEDER, test::MakeEnhed(id, "Kg"));
    }
    // The position of key as the cache remembers it, else as the buffer holds it (and then remembered).
    int32_t Position(test::WholeTableBuffer& buffer, int32_t key) {
        int32_t position = 0;
        if (positions.Lookup(&key, &position))
            return position;
        for (int32_t i = 1; i <= buffer.RecCount(); ++i)
            if (static_cast<test::Enhed*>(buffer.GetRecPtr(i))->ENH_ID == key)
                position = i;
        // A key that is not found is remembered too, as position 0. After an insert such an entry
        // is just as stale as a wrong position.
        positions.Add(&key, &position);
        return position;
    }
    TCache positions{4, 4, 16, "M_ENHEDER.Find"};
};

TEST_F(CacheLinkWriteTest, EveryWriteClearsTheCacheBeforeAnySubscriberHearsOfIt) {
    struct Raiser {
        // Raising here interrupts the notification, so a link that relied on its own turn in that
        // round could be left uncleared.
        void Called(TKvBuffer&) { throw std::runtime_error("subscriber failed"); }
    } raiser;
    const test::Enhed fourth = test::MakeEnhed(4, "Ton");
    const test::Enhed rekeyed = test::MakeEnhed(5, "Gram");
    const struct {
        const char* what;
        bool raisingSubscriber; // subscribed before the link
        bool insideUpdate;
        std::function<bool(test::WholeTableBuffer&)> write;
        int32_t key;
        int32_t position;
    } cases[] = {
        {"delete, a subscriber raising", true, false, [](auto& b) { return b.SQLDelete(1); }, 3, 2},
        {"delete, inside an update", false, true, [](auto& b) { return b.SQLDelete(1); }, 3, 2},
        {"insert at 1, a subscriber raising", true, false, [&](auto& b) { return b.SQLInsertAt(&fourth, 1); },
         3, 4},
        {"insert at 1, inside an update", false, true, [&](auto& b) { return b.SQLInsertAt(&fourth, 1); }, 3,
         4},
        {"insert, a subscriber raising", true, false, [&](auto& b) { return b.SQLInsert(&fourth); }, 4, 4},
        {"new key, a subscriber raising", true, false, [&](auto& b) { return b.SQLUpdateUnik(&rekeyed, 2); },
         5, 2},
        {"new key, inside an update", false, true, [&](auto& b) { return b.SQLUpdateUnik(&rekeyed, 2); }, 5,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from keys 1, 2 and 3 at positions 1, 2 and 3, since the case before it
        // changed the table.
        Exec("delete from M_ENHEDER");
        for (int32_t id : {1, 2, 3})
            InsertRow(M_ENHEDER, test::MakeEnhed(id, "Kg"));
        // The cache belongs to the fixture and outlives the buffer of each case.
        positions.Clear();
        test::WholeTableBuffer buffer(&db, M_ENHEDER, "ENH", 1, layer);
        if (c.raisingSubscriber)
            buffer.Subscribe(MethodCallback<&Raiser::Called>(raiser));
        TBufferCacheLink link(buffer, positions);
        // This look-up also plants the old answer. With an empty cache the later check would pass
        // without testing anything.
        ASSERT_EQ(Position(buffer, c.key), c.key <= 3 ? c.key : 0);
        if (c.insideUpdate)
            buffer.BeginUpdate();
        bool written = false;
        try {
            written = c.write(buffer);
        } catch (const std::runtime_error&) {
            written = true; // the database and memory changed before the subscriber raised
        }
        EXPECT_TRUE(written);
        // Position asks the cache first, so a surviving entry would show. After deleting record 1,
        // key 3 must give 2 and not the remembered 3.
        EXPECT_EQ(Position(buffer, c.key), c.position);
        if (c.insideUpdate) {
            buffer.EndUpdate();
            EXPECT_EQ(Position(buffer, c.key), c.position);
        }
        if (c.raisingSubscriber)
            buffer.Unsubscribe(MethodCallback<&Raiser::Called>(raiser));
    }
}

} // namespace
} // namespace kv
