// The waste section's lines: one per waste row of the current period.
#pragma once

#include <string>
#include <vector>

#include "platform/dataset/data_set.h"
#include "platform/format_settings.h"

namespace kv {

struct TWasteLine {
    std::string Type, Storage, Disposal, Amount, Unit;
};

// Every row of the open waste dataset from its first; an amount of 0 prints as an empty text.
std::vector<TWasteLine> ReadWasteLines(TDataSet& waste, const FormatSettings& fs);

} // namespace kv
