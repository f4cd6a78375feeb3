// Whether a field consumption lies on a field that is in the fertiliser plan.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "fieldplan/keyfigures/noegle_tal.h"

namespace kv {

class TTransferKeyFigures;

class TntForbrugIGdnPlan : public TNoegleTal {
public:
    // Listens to the consumptions and the field years.
    TntForbrugIGdnPlan(TKeyFigureEngine& engine, std::string name, TTransferKeyFigures& figures);

    // "J" when the field year of the consumption's field (in the year the consumption is found
    // in, from year on) has MAA_GDNPLAN "J", else "N". Kept per consumption until dirty; a
    // consumption, crop or field year that cannot be found raises.
    std::string Value(int32_t forbrugId, int32_t year);

private:
    std::unordered_map<int32_t, char> cache_;
};

} // namespace kv
