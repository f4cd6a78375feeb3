// The rules TIntList and TIntPairList share: positions from 1, growth by a fixed step, optional
// ascending order by key with a duplicate rule, and the suite's search steps.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/platform_errors.h"

namespace kv {

// KeyOf is a function object giving an item's 32-bit key.
template <class Item, class KeyOf> class KeyedDeltaArray {
public:
    KeyedDeltaArray(const KeyedDeltaArray&) = delete;
    KeyedDeltaArray& operator=(const KeyedDeltaArray&) = delete;

    int32_t Count() const { return count_; }
    int32_t Capacity() const { return capacity_; }
    int32_t Delta() const { return delta_; }

    bool GetSorted() const { return sorted_; }
    // Switching on sorts at once (equal keys keep their order); switching off keeps the order.
    void SetSorted(bool value) {
        sorted_ = value;
        if (value) {
            std::stable_sort(values_.get(), values_.get() + count_,
                             [](const Item& a, const Item& b) { return KeyOf()(a) < KeyOf()(b); });
        }
    }

    // What Add does with a key already present while sorted: 1 accept, 2 raise EListError,
    // any other value ignore.
    uint8_t Duplicates = 0;

    // Keeps the array and its capacity.
    void Clear() { count_ = 0; }

    // Position of an item with that key, or -1. With equal keys in a sorted list of 8 or more
    // items any of their positions may come back.
    int32_t IndexOf(int32_t key) const {
        if (sorted_ && count_ > 7) {
            int32_t low = 1;
            int32_t high = count_;
            int32_t last = -1;
            while (true) {
                int32_t mid = static_cast<int32_t>((static_cast<int64_t>(low) + high) / 2);
                // Only when high = low + 1 and low was just compared: move on to high.
                if (mid == last) {
                    ++low;
                    ++mid;
                }
                last = mid;
                const int32_t k = KeyOf()(values_[mid - 1]);
                if (k == key)
                    return mid;
                if (k > key)
                    high = mid;
                else
                    low = mid;
                if (low == high)
                    return -1;
            }
        }
        for (int32_t i = 0; i < count_; ++i) {
            if (KeyOf()(values_[i]) == key)
                return i + 1;
        }
        return -1;
    }

    bool Contains(int32_t key) const { return IndexOf(key) > 0; }

protected:
    // A step below 1 becomes 1.
    explicit KeyedDeltaArray(int32_t delta) : delta_(delta >= 1 ? delta : 1) {}
    ~KeyedDeltaArray() = default;

    const Item& ItemAt(int32_t index) const {
        CheckIndex(index);
        return values_[index - 1];
    }

    // In place; the order is not restored.
    void PutItem(int32_t index, const Item& item) {
        CheckIndex(index);
        values_[index - 1] = item;
    }

    void AddItem(const Item& item) {
        int32_t pos = count_; // 0-based place of the new item
        if (sorted_) {
            const int32_t key = KeyOf()(item);
            pos = 0;
            while (pos < count_ && KeyOf()(values_[pos]) < key)
                ++pos;
            if (pos < count_ && KeyOf()(values_[pos]) == key) {
                if (Duplicates == 2)
                    throw EListError("Duplicate entries in integer list");
                if (Duplicates != 1)
                    return;
            }
        }
        if (count_ == capacity_)
            Grow();
        std::move_backward(values_.get() + pos, values_.get() + count_, values_.get() + count_ + 1);
        values_[pos] = item;
        ++count_;
    }

    void DeleteItem(int32_t index) {
        CheckIndex(index);
        std::move(values_.get() + index, values_.get() + count_, values_.get() + index - 1);
        --count_;
    }

private:
    void CheckIndex(int32_t index) const {
        if (index < 1 || index > count_)
            throw ERangeError("Sorry, the index is out of bounds");
    }

    void Grow() {
        int32_t newCapacity = 0;
        if (__builtin_add_overflow(capacity_, delta_, &newCapacity))
            throw EIntOverflow("Integer overflow");
        auto grown = std::make_unique_for_overwrite<Item[]>(static_cast<size_t>(newCapacity));
        std::copy(values_.get(), values_.get() + count_, grown.get());
        values_ = std::move(grown);
        capacity_ = newCapacity;
    }

    std::unique_ptr<Item[]> values_;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
    int32_t delta_;
    bool sorted_ = false;
};

} // namespace kv
