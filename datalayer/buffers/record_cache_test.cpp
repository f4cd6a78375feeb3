// Tests of the look-up cache ring.
#include "datalayer/buffers/record_cache.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "datalayer/general/kv_exceptions.h"

namespace kv {
namespace {

// A 16-byte key built from a number, the rest zero as owners must leave it.
std::array<uint8_t, 16> Key(int32_t n) {
    std::array<uint8_t, 16> k{};
    std::memcpy(k.data(), &n, sizeof n);
    return k;
}

// The data part of the entries: two 32-bit numbers, eight bytes in all, which is the data size
// most rings here are created with.
struct Answer {
    int32_t Found;
    int32_t Pos;
};

bool Hit(TCache& c, int32_t key, Answer* out = nullptr) {
    // Since a miss writes nothing, the caller then gets -1 in both fields.
    Answer a{-1, -1};
    // The key is a temporary that lives until the call has returned, which is long enough because
    // Lookup only reads it.
    const bool hit = c.Lookup(Key(key).data(), &a);
    if (out != nullptr)
        *out = a;
    return hit;
}

void Put(TCache& c, int32_t key, int32_t pos) {
    const Answer a{1, pos};
    c.Add(Key(key).data(), &a);
}

TEST(RecordCache, AFullRingGivesUpItsOldestEntryFirst) {
    TCache c(16, sizeof(Answer), 8, "Test.Find");
    // Nine adds into eight slots: the ninth overwrites key 1 and leaves keys 2 to 9.
    for (int32_t k = 1; k <= 9; ++k)
        Put(c, k, k * 10);
    EXPECT_EQ(c.Count(), 8);
    EXPECT_FALSE(Hit(c, 1));
    for (int32_t k = 2; k <= 9; ++k) {
        Answer a{};
        EXPECT_TRUE(Hit(c, k, &a)) << k;
        EXPECT_EQ(a.Pos, k * 10) << k;
    }
    // Wrapping on: the next two adds push out keys 2 and 3, in that order.
    Put(c, 10, 100);
    EXPECT_FALSE(Hit(c, 2));
    EXPECT_TRUE(Hit(c, 3));
    Put(c, 11, 110);
    EXPECT_FALSE(Hit(c, 3));
    EXPECT_TRUE(Hit(c, 4));
    EXPECT_TRUE(Hit(c, 11));
}

TEST(RecordCache, OfTwoEqualKeysTheOlderAnswersUntilItIsOverwritten) {
    TCache c(16, sizeof(Answer), 8, "Test");
    Put(c, 5, 1);
    Put(c, 5, 2);
    Answer a{};
    EXPECT_TRUE(Hit(c, 5, &a));
    EXPECT_EQ(a.Pos, 1);
    // Two entries and seven more make nine, one above the capacity, so exactly the first entry of
    // key 5 goes and the second now answers.
    for (int32_t k = 100; k < 107; ++k) // the first entry of key 5 is the oldest
        Put(c, k, 0);
    EXPECT_TRUE(Hit(c, 5, &a));
    EXPECT_EQ(a.Pos, 2);
}

TEST(RecordCache, AMissLeavesTheDataUntouched) {
    TCache c(16, sizeof(Answer), 8, "Test");
    Answer a{-7, -7};
    EXPECT_FALSE(c.Lookup(Key(1).data(), &a));
    // The second look-up misses in a ring that holds an entry, so a compare that fails must not
    // copy data either.
    Put(c, 2, 20);
    EXPECT_FALSE(c.Lookup(Key(1).data(), &a));
    EXPECT_EQ(a.Found, -7);
    EXPECT_EQ(a.Pos, -7);
}

TEST(RecordCache, ClearForgetsEverythingAndLookupsKeepCounting) {
    TCache c(16, sizeof(Answer), 16, "Test");
    Put(c, 1, 1);
    Put(c, 2, 2);
    EXPECT_TRUE(Hit(c, 1));
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
    EXPECT_FALSE(Hit(c, 1));
    EXPECT_FALSE(Hit(c, 2));
    // One look-up before the clear and two after it; Clear leaves this counter alone.
    EXPECT_EQ(c.Lookups(), 3);
    Put(c, 3, 3);
    EXPECT_TRUE(Hit(c, 3));
}

TEST(RecordCache, KeysCompareByEveryByteIncludingAnOddTail) {
    // Seven key bytes and one data byte. The two keys differ only in the last key byte, which a
    // compare in steps of four would skip.
    TCache c(7, 1, 8, "Test");
    const uint8_t a[7] = {1, 2, 3, 4, 5, 6, 7};
    const uint8_t b[7] = {1, 2, 3, 4, 5, 6, 8};
    const uint8_t d = 9;
    c.Add(a, &d);
    uint8_t out = 0;
    EXPECT_FALSE(c.Lookup(b, &out));
    EXPECT_TRUE(c.Lookup(a, &out));
    EXPECT_EQ(out, 9);
}

TEST(RecordCache, CreationChecksItsSizes) {
    struct Case {
        int32_t keySize, dataSize, cacheCount;
        const char* error; // nullptr: accepted
    };
    const char* const power = "TCache.create kræver at CacheCount er en 2'er potens i intervallet [8..4096]";
    // Accepted are the edges, key sizes 1 and 256, counts 8 and 4096 and no data at all; the
    // refused ones include values just beyond them.
    const Case cases[] = {
        {256, 8, 256, nullptr},
        {1, 0, 8, nullptr},
        {16, 8, 4096, nullptr},
        {257, 8, 256, "TCache.create understøtter ikke KeySize > 256"},
        {16, 8, 100, power},
        {16, 8, 8192, power},
        {16, 8, 4, power},
        {16, 8, 0, power},
        {0, 8, 256, "TCache.create kræver KeySize >= 1 og DataSize >= 0"},
        {16, -1, 256, "TCache.create kræver KeySize >= 1 og DataSize >= 0"},
    };
    for (const Case& k : cases) {
        try {
            TCache c(k.keySize, k.dataSize, k.cacheCount, "Test");
            // Reached only when creation succeeded, so a case that expects an error fails here.
            EXPECT_EQ(k.error, nullptr) << k.keySize << "/" << k.cacheCount;
            EXPECT_EQ(c.CacheCount(), k.cacheCount);
        } catch (const EKvFatalErr& e) {
            // Stops the test at an unexpected error, before the null text is compared.
            ASSERT_NE(k.error, nullptr) << e.what();
            EXPECT_STREQ(e.what(), k.error);
        }
    }
}

} // namespace
} // namespace kv
