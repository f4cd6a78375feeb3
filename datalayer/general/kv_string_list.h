// A string list whose object slot holds a 32-bit integer beside each string.
#pragma once

#include <cstdint>
#include <string>

#include "platform/string_list.h"

namespace kv {

class TKvStringList : public TStringList {
public:
    TKvStringList() = default;
    // Empties the entries through TKvStringList::Clear; a subclass whose Put releases something
    // per entry calls Clear in its own destructor, where its override is still in force.
    ~TKvStringList() override;
    TKvStringList(const TKvStringList&) = default;
    TKvStringList& operator=(const TKvStringList&) = default;

    // Assigns "" to every entry through Put, so a subclass sees each entry emptied, then empties
    // the list; Sorted is the same afterwards.
    void Clear() override;

    int32_t GetInt(int index) const { return static_cast<int32_t>(Objects(index)); }
    void SetInt(int index, int32_t value) { PutObject(index, value); }
    // Sorted insertion and the duplicate rule of the string list apply.
    int AddInt(const std::string& s, int32_t value) { return AddObject(s, value); }
    // The first entry holding value, or -1.
    int IndexOfInt(int32_t value) const;
};

} // namespace kv
