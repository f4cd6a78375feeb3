// What was supplied to a manure store in a harvest year (production and supplies, event types 0
// to 2), with the N under the utilisation and after-effect requirements.
#pragma once

#include <cstdint>
#include <string>

#include "fieldplan/keyfigures/noegle_tal.h"
#include "fieldplan/transferfigures/lager_haend.h"

namespace kv {

class TTransferKeyFigures;

struct TTilfoersel {
    double Maengde = 0, N = 0, NUdnKrav = 0, NEftVirkKrav = 0, NPrEnhed = 0;
};

class TntTilledtPrLager : public TNoegleTal {
public:
    // Listens to the manure events, the stores and the consumptions, and joins the year host.
    TntTilledtPrLager(TKeyFigureEngine& engine, std::string name, TTransferKeyFigures& figures);

    // Of year, or the nearest of up to lookBack earlier years with anything supplied; the law
    // requirements are those valid on the first day of normYear. Recomputed when dirty or for
    // other arguments.
    TTilfoersel Value(int32_t year, int32_t lookBack, int32_t normYear, int32_t lagerId);
    void Recalculate() override;

private:
    struct TArgs {
        int32_t Year = MissingInt, LookBack = MissingInt, NormYear = MissingInt, LagerId = MissingInt;
        bool operator==(const TArgs&) const = default;
    };

    TLagerHaendList events_;
    TArgs args_;
    TTilfoersel supply_;
};

} // namespace kv
