// The balances' worked example as rows of a property and its norms: the fixtures of the
// balances and of the printed accounts write it, and the demo farm carries it.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dataset/variant.h"

namespace kv {

using TValues = std::vector<std::pair<std::string, Variant>>;
// Writes one row of table for the period: its period column and the values given.
using TPeriodRowWriter =
    std::function<void(const std::string& table, const std::string& periodColumn, int periodId, const TValues&)>;
// Writes one norm row valid from 2000 on: its id and the values given.
using TNormRowWriter =
    std::function<void(const std::string& table, const std::string& tag, int id, const TValues&)>;

// The worked example's rows (N only) for the period: feed, animals, milk, two livestock lines of
// 60 and 40 DE, bedding, manure, fertiliser, seed, fixation, deposition, stocks, sales, bought
// feed and roughage fed, 100 ha.
void WriteWorkedExample(int periodId, const TPeriodRowWriter& row);
// The livestock norms of the worked example: animal types 1 (120 kg N per DE ex animal) and 2
// (80), stable system 1 (N effect 60 + 10 %), ex storage 100 and 60 kg N per DE in it.
void WriteWorkedNorms(const TNormRowWriter& norm);

} // namespace kv
