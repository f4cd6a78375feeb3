// The postings of a member's harvest year: one per consumption and sold yield of the field plan,
// and on request a few sums per production branch.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

class TKeyFigureEngine;
class TOvfList;

// prodgren 0 takes every branch. economyLookup: every consumption gets its account and units from
// the economy library (raises when the library lacks the look-up); off, only yields are posted,
// with account 0 and no units. The control list takes registered treatments only.
void BuildPostings(TKeyFigureEngine& engine, TOvfList& list, const std::string& member, int32_t prodgren,
                   int32_t hostAar, bool economyLookup, bool branchSums);

} // namespace kv
