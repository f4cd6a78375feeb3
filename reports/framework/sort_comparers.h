// The comparers with which reports sort the host's lists in place before a print run.
#pragma once

#include "reports/framework/data_set_list.h"

#include <functional>
#include <string>

namespace kv::reports {

// Negative, zero or positive, as the difference of the compared values.
int CompareDelmark(const void* a, const void* b);  // Aar, MarkNr, DelmarkNr
int CompareMarkAfgr(const void* a, const void* b); // Aar, Sortering1, Sortering2, Nr
// Afgroede by the Danish collation, case-sensitive, then Aar.
int CompareUdbytte(const void* a, const void* b, const DataSetList& texts);

// Two texts by the Danish collation, case-sensitive.
int CompareTextDanish(const std::string& a, const std::string& b);

// Sorts the list's items in place by the comparer.
void SortList(kv_list& list, const std::function<int(const void*, const void*)>& compare);

} // namespace kv::reports
