// The records a calculator computed, one per key, in the order computed and found by key without
// a scan.
#pragma once

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

namespace kv {

template <class Key, class Rec> class TKeyedRecords {
public:
    // The first record added under key; nullptr when there is none.
    Rec* Find(const Key& key) {
        const auto found = at_.find(key);
        return found == at_.end() ? nullptr : &records_[found->second];
    }
    // Appends rec under key; a record added under key before stays the one Find gives. The
    // reference holds until the next Add or Clear.
    Rec& Add(const Key& key, Rec rec) {
        at_.try_emplace(key, records_.size());
        records_.push_back(std::move(rec));
        return records_.back();
    }
    void Clear() {
        records_.clear();
        at_.clear();
    }

private:
    std::vector<Rec> records_;
    std::map<Key, size_t> at_;
};

} // namespace kv
