// A string list whose object slot holds a 32-bit integer beside each string.
#include "datalayer/general/kv_string_list.h"

namespace kv {

TKvStringList::~TKvStringList() {
    TKvStringList::Clear();
}

void TKvStringList::Clear() {
    // Put is refused on a sorted list.
    const bool wasSorted = Sorted();
    SetSorted(false);
    for (int i = 0; i < Count(); ++i)
        Put(i, std::string());
    TStringList::Clear();
    SetSorted(wasSorted);
}

int TKvStringList::IndexOfInt(int32_t value) const {
    for (int i = 0; i < Count(); ++i) {
        if (GetInt(i) == value)
            return i;
    }
    return -1;
}

} // namespace kv
