// The waste section "Affald": the waste of the current period, one line per kind of waste with
// its storage, its disposal and the amount per year, between the user's texts.
#pragma once

#include <array>

#include "evledger/reports/qr_ev.h"

namespace kv {

class TqrAffald : public TqrEv {
public:
    explicit TqrAffald(TReportEnvironment& env);

private:
    // Type, storage, disposal, amount, unit.
    std::array<report::Memo*, 5> memos_{};
};

} // namespace kv
