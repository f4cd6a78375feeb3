// A manure store's nitrogen balance by RAVN manure type: the store's own contents and its inflow,
// the own nitrogen split over the twenty manure types, changed event by event.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace kv {

inline constexpr int32_t RavnManureTypeCount = 20;
using TManureTypeShares = std::array<double, RavnManureTypeCount>;

// What the balance's log lines name: the store and the event being balanced.
struct TManureBalanceEvent {
    std::string StoreName; // GLG_NAVN
    int32_t StoreId = 0;   // GLG_ID
    int32_t EventId = 0;   // GHN_ID
    int32_t EventType = 0; // GHN_HAENDTYPE
    int32_t Start = 0;     // S, the event's own start (yyyymmdd)
    int32_t From = 0;      // S', its start inside the period
};

class TManureBalance {
public:
    // Lines of kind 2 go to log; negative contents are logged only before logLimit (yyyymmdd).
    TManureBalance(int32_t logLimit, std::function<void(int kind, const std::string& text)> log)
        : logLimit_(logLimit), log_(std::move(log)) {}

    double QS = 0, NS = 0, QI = 0, NI = 0;
    // Index t - 1 for manure type t.
    TManureTypeShares Dist{};
    TManureTypeShares Saved{};

    // Production, received manure or grazing of manure type type (1 .. 20).
    void OwnSupply(int32_t type, double quantity, double n, const TManureBalanceEvent& e);
    void Inflow(double quantity, double n);
    // Removal to the fields or under an agreement: shared between own contents and inflow.
    void Removal(double quantity, double n, const TManureBalanceEvent& e);
    // The status that opens the harvest year: the measured contents with their manure-type
    // shares (zeroed when invalid or when the quantity is 0, which is logged).
    void OpeningStatus(double quantity, double n, const TManureTypeShares& shares,
                       const TManureBalanceEvent& e);
    // The status that opens the following year: the distribution scaled to its N.
    void FollowingStatus(double quantity, double n, const TManureBalanceEvent& e);
    // Everything 0 (a run that starts the stores empty).
    void Reset();
    // The shares of Saved, 0 when it sums to 0.
    TManureTypeShares SavedShares() const;
    void EndPeriod() { Saved = Dist; }

private:
    void LogNegativeTypes(const char* mark, int32_t date, const TManureBalanceEvent& e);
    std::string StoreText(const TManureBalanceEvent& e) const;

    int32_t logLimit_;
    std::function<void(int kind, const std::string& text)> log_;
};

} // namespace kv
