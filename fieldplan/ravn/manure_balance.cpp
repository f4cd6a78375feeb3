// The nitrogen balance of a manure store by RAVN manure type.
#include "fieldplan/ravn/manure_balance.h"

#include <cmath>
#include <cstdio>
#include <numeric>

#include "datalayer/general/missing_values.h"
#include "datalayer/general/undef_arithmetic.h"

namespace kv {

namespace {

// Keeps the running nitrogen and quantity balance of a manure store as its events are applied one
// after another. QS and NS are the store's own contents, QI and NI the inflow, and Dist splits NS
// over the manure types. A status sets the level, supplies and inflows add to it, and removals
// draw on both parts in proportion. The methods try to keep the sum of Dist equal to NS, rescaling
// when it has drifted. Saved holds a distribution for SavedShares to turn into fractions later.
double Sum(const TManureTypeShares& values) {
    return std::accumulate(values.begin(), values.end(), 0.0);
}

// A missing amount adds nothing.
double Known(double x) {
    return IsMissingFloat(x) ? 0.0 : x;
}

std::string TwoDecimals(double x) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", x);
    return text;
}

} // namespace

std::string TManureBalance::StoreText(const TManureBalanceEvent& e) const {
    return " i gødningslager: \"" + e.StoreName + "\" (GLG_ID, GHN_ID):" + std::to_string(e.StoreId) + ", " +
           std::to_string(e.EventId);
}

// The limit is compared with the event's From, although the date printed is the caller's choice:
// the status methods pass Start. Dates are yyyymmdd integers, so 20031130 < 20031201 orders them
// correctly.
void TManureBalance::LogNegativeTypes(const char* mark, int32_t date, const TManureBalanceEvent& e) {
    if (e.From >= logLimit_)
        return;
    for (int32_t t = 1; t <= RavnManureTypeCount; ++t)
        if (Dist[t - 1] < 0)
            log_(2, std::string(mark) + " Pr. " + std::to_string(date) +
                        " Negativt lagerindhold for GT= " + std::to_string(t) + StoreText(e));
}

// type indexes Dist without a range check, so it must be 1 to 20.
void TManureBalance::OwnSupply(int32_t type, double quantity, double n, const TManureBalanceEvent& e) {
    QS = UndefAdd(QS, quantity);
    NS = UndefAdd(NS, n);
    double& slot = Dist[static_cast<size_t>(type - 1)];
    slot = UndefAdd(slot, n);
    if (slot < 0 && e.From < logLimit_)
        log_(2, "A. Pr. " + std::to_string(e.From) +
                    " Negativt lagerindhold for GT= " + std::to_string(type) + StoreText(e));
    // NS and Dist both received n, so a difference means they already disagreed, for instance
    // after a status whose shares were zeroed.
    const double sum = Sum(Dist);
    if (std::fabs(NS - sum) <= 1e-10)
        return;
    // A sum of 0 or less gives no usable factor. NS keeps its value and Dist is emptied without a
    // log line.
    if (sum <= 0) {
        Dist.fill(0);
        return;
    }
    // With NS 20 and a distribution of 10 and 5 the factor is 20 / 15 = 1.33, giving 13.33 and
    // 6.67, which again sum to 20.
    const double f = NS / sum;
    for (double& d : Dist)
        d *= f;
    log_(2, "Pr. " + std::to_string(e.Start) + " Produktionsforhold justeret med faktor " + TwoDecimals(f) +
                " for gødningslager: \"" + e.StoreName + "\" (GLG_ID, GHN_ID, HT): (" +
                std::to_string(e.StoreId) + ", " + std::to_string(e.EventId) + ", " +
                std::to_string(e.EventType) + ")");
}

void TManureBalance::Inflow(double quantity, double n) {
    QI = UndefAdd(QI, quantity);
    NI = UndefAdd(NI, n);
}

// Amounts are added, so a removal arrives as negative numbers.
void TManureBalance::Removal(double quantity, double n, const TManureBalanceEvent& e) {
    const double q = Known(quantity);
    const double nd = Known(n);
    // The own contents' part of the removal: NS 10 and NI 10 give 0.5. It is 1 when NS is 0 or the
    // total is 0, which also avoids dividing by zero.
    const double f = NS + NI != 0 && NS != 0 ? NS / (NS + NI) : 1.0;
    if (NS != 0) {
        // This must run before NS is changed below, because d / NS is the type's share of the old
        // contents. With NS 10, f 1 and a removal of -5, a type holding 6 loses 3.
        for (double& d : Dist)
            d += f * (nd * d / NS);
        LogNegativeTypes("B.", e.From, e);
    } else {
        for (int32_t t = 1; t <= RavnManureTypeCount; ++t)
            if (Dist[t - 1] != 0)
                log_(2, "Pr. " + std::to_string(e.From) + " Lagerindhold (N) for GT= " + std::to_string(t) +
                            " <>0 selv om det samlede indhold er 0," + StoreText(e));
    }
    QS += f * q;
    NS += f * nd;
    if (NS < 0 && e.From < logLimit_)
        log_(2, "C. Pr. " + std::to_string(e.From) + " Negativt lagerindhold" + StoreText(e));
    QI += (1 - f) * q;
    NI += (1 - f) * nd;
}

void TManureBalance::OpeningStatus(double quantity, double n, const TManureTypeShares& shares,
                                   const TManureBalanceEvent& e) {
    QS = quantity;
    NS = n;
    QI = NI = 0;
    // The tolerance allows for rounding in the stored fractions.
    bool valid = std::fabs(Sum(shares) - 1) <= 1e-10;
    for (double g : shares)
        valid = valid && g >= 0 && g <= 1;
    bool zeroed = !valid;
    TManureTypeShares g = shares;
    if (!valid) {
        g.fill(0);
    } else if (quantity == 0) {
        // An empty store without any shares is normal and stays silent; only shares that had to be
        // dropped are logged.
        for (double s : g)
            zeroed = zeroed || s != 0;
        g.fill(0);
    }
    for (size_t t = 0; t < g.size(); ++t)
        Dist[t] = Saved[t] = Known(n) * g[t];
    LogNegativeTypes("D.", e.Start, e);
    if (zeroed)
        log_(2, "Pr. " + std::to_string(e.Start) +
                    " fordeling af startindhold NULSTILLET!  for gødningslager: \"" + e.StoreName +
                    "\" (GLG_ID, GHN_ID, HT):" + std::to_string(e.StoreId) + ", " +
                    std::to_string(e.EventId) + ", " + std::to_string(e.EventType));
}

void TManureBalance::FollowingStatus(double quantity, double n, const TManureBalanceEvent& e) {
    QS = quantity;
    NS = n;
    QI = NI = 0;
    // From 3 + 1 and a status of 8 the factor is 2, giving 6 and 2. With a missing factor or
    // exactly 1, both Dist and Saved stay as they were.
    const double f = UndefDiv(n, Sum(Dist));
    if (!IsMissingFloat(f) && f != 1) {
        for (double& d : Dist)
            d *= f;
        Saved = Dist;
    }
    LogNegativeTypes("D.", e.Start, e);
}

void TManureBalance::Reset() {
    QS = NS = QI = NI = 0;
    Dist.fill(0);
    Saved.fill(0);
}

TManureTypeShares TManureBalance::SavedShares() const {
    const double sum = Sum(Saved);
    TManureTypeShares shares{};
    if (sum != 0)
        for (size_t t = 0; t < shares.size(); ++t)
            shares[t] = Saved[t] / sum;
    return shares;
}

} // namespace kv
