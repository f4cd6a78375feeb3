// The key index of a buffer's records.
#include "datalayer/buffers/record_key_index.h"

#include <bit>
#include <cstring>

#include "datalayer/general/missing_values.h"
#include "datalayer/general/record_field.h"

namespace kv {

namespace {

// Finds a record's number from its key through hash buckets, each chaining its record numbers in
// ascending order so that the first match is the lowest number. Hash folds the key columns into 64
// bits and Bucket takes the top ones. Find builds the chains when they are invalid or were made
// for another count; Appended and Replaced then keep them current, and do nothing while the index
// is invalid. Numbers start at 1, which leaves 0 for the end of a chain and an empty bucket.
constexpr uint64_t Mix = 0x9E3779B97F4A7C15ull;

uint64_t Combine(uint64_t hash, uint64_t value) {
    hash ^= value + Mix + (hash << 6) + (hash >> 2);
    // The multiplication carries differences in the low bits up to the top bits, which are the
    // ones Bucket keeps.
    return hash * Mix;
}

// The date as CompareDate sees it: the missing date sorts (and matches) as 9999-01-01.
uint64_t DateValue(TDateRec d) {
    if (IsMissingDate(d))
        d = TDateRec{9999, 1, 1};
    return (static_cast<uint64_t>(static_cast<uint16_t>(d.year)) << 32) | (uint64_t{d.month} << 16) | d.day;
}

} // namespace

TRecordKeyIndex::TRecordKeyIndex(const TTableLayout& layout) : key_(layout) {
    // Keeps pointers into the layout's columns, which must outlive the index.
    for (const uint16_t i : layout.Key)
        columns_.push_back(&layout.Columns[i]);
}

uint64_t TRecordKeyIndex::Hash(const void* rec) const {
    const auto* bytes = static_cast<const uint8_t*>(rec);
    uint64_t hash = 0;
    for (const TColumnDesc* c : columns_) {
        const uint8_t* field = bytes + c->Offset;
        switch (c->Type) {
        case TColumnType::Integer:
            hash = Combine(hash, static_cast<uint32_t>(ReadRecordField<int32_t>(field)));
            break;
        case TColumnType::Double: {
            // Equal values hash alike: zero and negative zero are one key.
            const double value = ReadRecordField<double>(field);
            hash = Combine(hash, value == 0 ? 0 : std::bit_cast<uint64_t>(value));
            break;
        }
        case TColumnType::Date:
            hash = Combine(hash, DateValue(ReadRecordField<TDateRec>(field)));
            break;
        case TColumnType::Timestamp: {
            const TTimeStampRec t = ReadRecordField<TTimeStampRec>(field);
            hash = Combine(hash, DateValue(TDateRec{t.year, t.month, t.day}));
            // The fraction stays out because the comparison ignores it; hashing it would part
            // equal keys.
            hash = Combine(hash, (uint64_t{t.hour} << 32) | (uint64_t{t.minute} << 16) | t.second);
            break;
        }
        case TColumnType::Char:
        case TColumnType::Memo: {
            // A text without a zero ends at the field's Size, and bytes behind a zero do not
            // count.
            const size_t length = strnlen(reinterpret_cast<const char*>(field), c->Size);
            for (size_t i = 0; i < length; ++i)
                hash = Combine(hash, field[i]);
            hash = Combine(hash, length);
            break;
        }
        }
    }
    return hash;
}

void TRecordKeyIndex::Build(const uint8_t* data, int32_t count, int32_t recSize) {
    // Buckets for twice the records, a power of two, at least 16.
    int bits = 4;
    // Eight records stay at 16 buckets and shift 60; nine ask for 18, which gives 32 buckets and
    // shift 59.
    while ((int64_t{1} << bits) < 2 * int64_t{count})
        ++bits;
    shift_ = 64 - bits;
    heads_.assign(size_t{1} << bits, 0);
    tails_.assign(size_t{1} << bits, 0);
    next_.assign(static_cast<size_t>(count) + 1, 0);
    count_ = 0;
    for (int32_t i = 1; i <= count; ++i)
        Append(data, i, recSize);
    valid_ = true;
}

void TRecordKeyIndex::Link(size_t bucket, int32_t index) {
    // Ascending: after the last number below index.
    int32_t before = 0;
    // With 2, 5 and 9 in the chain and index 7, before ends at 5 and after is 9.
    for (int32_t at = heads_[bucket]; at != 0 && at < index; at = next_[static_cast<size_t>(at)])
        before = at;
    const int32_t after = before == 0 ? heads_[bucket] : next_[static_cast<size_t>(before)];
    next_[static_cast<size_t>(index)] = after;
    if (before == 0)
        heads_[bucket] = index;
    else
        next_[static_cast<size_t>(before)] = index;
    if (after == 0)
        tails_[bucket] = index;
}

void TRecordKeyIndex::Unlink(size_t bucket, int32_t index) {
    int32_t before = 0;
    int32_t at = heads_[bucket];
    while (at != 0 && at != index) {
        before = at;
        at = next_[static_cast<size_t>(at)];
    }
    if (at == 0)
        return;
    const int32_t after = next_[static_cast<size_t>(index)];
    if (before == 0)
        heads_[bucket] = after;
    else
        next_[static_cast<size_t>(before)] = after;
    // For the sole record of a chain before is 0 too, which leaves the bucket empty.
    if (after == 0)
        tails_[bucket] = before;
}

void TRecordKeyIndex::Appended(const uint8_t* data, int32_t index, int32_t recSize) {
    if (!valid_)
        return;
    // A gap or a repeat means the index missed a change; the next Find rebuilds it.
    if (index != count_ + 1) {
        valid_ = false;
        return;
    }
    if (2 * static_cast<size_t>(index) > heads_.size()) {
        // Grown past half the buckets: build anew with twice as many.
        Build(data, index, recSize);
        return;
    }
    // Doubling spares a resize on each append: built for 3 records, next_ has 4 entries, and index
    // 4 grows it to 8.
    if (static_cast<size_t>(index) >= next_.size())
        next_.resize(2 * static_cast<size_t>(index));
    Append(data, index, recSize);
}

void TRecordKeyIndex::Append(const uint8_t* data, int32_t index, int32_t recSize) {
    const size_t bucket = Bucket(Hash(data + static_cast<int64_t>(index - 1) * recSize));
    next_[static_cast<size_t>(index)] = 0;
    // An appended record has the highest number: the end of its chain.
    if (tails_[bucket] == 0)
        heads_[bucket] = index;
    else
        next_[static_cast<size_t>(tails_[bucket])] = index;
    tails_[bucket] = index;
    count_ = index;
}

void TRecordKeyIndex::Replaced(const void* oldRec, const uint8_t* data, int32_t index, int32_t recSize) {
    if (!valid_ || index < 1 || index > count_)
        return;
    // oldRec must hold the key the record was chained under, or Unlink searches the wrong bucket.
    const size_t from = Bucket(Hash(oldRec));
    const size_t to = Bucket(Hash(data + static_cast<int64_t>(index - 1) * recSize));
    // Chains hold numbers, not keys, so within one bucket nothing moves.
    if (from == to)
        return;
    Unlink(from, index);
    Link(to, index);
}

int32_t TRecordKeyIndex::Find(const uint8_t* data, int32_t count, int32_t recSize, const void* rec) {
    if (!valid_ || count != count_)
        Build(data, count, recSize);
    for (int32_t at = heads_[Bucket(Hash(rec))]; at != 0; at = next_[static_cast<size_t>(at)]) {
        // Different keys can share a bucket, so the hash alone does not decide.
        if (key_.Matches(data + static_cast<int64_t>(at - 1) * recSize, rec))
            return at;
    }
    return 0;
}

size_t TRecordKeyIndex::Bytes() const {
    return (heads_.capacity() + tails_.capacity() + next_.capacity()) * sizeof(int32_t);
}

} // namespace kv
