// A holding's grazing against its production.
#include "fieldplan/transferfigures/graes_pct.h"

#include <cmath>

#include "datalayer/general/kv_string_list.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/undef_arithmetic.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/propertybuffers/manure_event_buffer.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "platform/date_time.h"

namespace kv {

namespace {

// Sums a holding's manure events for the host's year into production and grazing and caches the
// rounded ratio. Each event counts as its amount times its number of days, and event types other
// than 0 and 7 add nothing. The cache is emptied first when the figure is dirty, and the stamp is
// set once the answer is ready.
constexpr const char* Figure = "ntGraesPctPrHusdyrHold";

TDateTime Day(const TDateRec& d) {
    return EncodeDate(d.year, d.month, d.day);
}

} // namespace

TntGraesPctPrHusdyrHold::TntGraesPctPrHusdyrHold(TKeyFigureEngine& engine, std::string name,
                                                 TTransferKeyFigures&)
    : TNoegleTal(engine, std::move(name)) {
    Subscribe(RequiredBufferOf<TKvBuffer>(M_HUSDYRGDNHAEND, Figure));
    engine.Host().Add(*this);
}

int32_t TntGraesPctPrHusdyrHold::Value(int32_t holdId, const std::string& keyText) {
    if (IsDirty())
        cache_.clear();
    // The key text is part of the key because it narrows the grazing events: holding 12 with "G"
    // is kept as "12G", apart from plain "12". The year is not in the key.
    const std::string key = std::to_string(holdId) + keyText;
    auto it = cache_.find(key);
    if (it == cache_.end()) {
        const int32_t year = Engine().Host().Aar();
        auto& events = RequiredBufferOf<TDBBHusdyrGdnHaend>(M_HUSDYRGDNHAEND, Figure);
        TKvStringList list;
        events.ListRefDates(holdId, year, list);
        double total = 0, grazed = 0;
        for (int i = 0; i < list.Count(); ++i) {
            fr::TRec_M_HUSDYRGDNHAEND e;
            events.Get(list.GetInt(i), year, &e);
            // Both end days count, hence + 1: 1 May to 10 May is 10 days, and with an amount of 3
            // gives 30.
            const double g = UndefMul(Day(e.GHN_SLUTDATO) - Day(e.GHN_STARTDATO) + 1, e.GHN_MAENGDE);
            if (e.GHN_HAENDTYPE == 0)
                total = UndefAdd(total, g);
            else if (e.GHN_HAENDTYPE == 7 && (keyText.empty() || keyText[0] == e.GHN_EXTRADATA[0]))
                grazed = UndefSub(grazed, g);
        }
        // Grazing was subtracted from 0, so production 200 and grazing 50 give -50 / 200 * 100 =
        // -25. The test on the total keeps a missing or practically zero production out of the
        // division.
        const int32_t pct =
            IsMissingFloat(total) || total <= 0.0001 ? MissingInt : UndefRound(grazed / total * 100);
        it = cache_.emplace(key, pct).first;
    }
    if (IsDirty())
        StampAfterComputing();
    return it->second;
}

} // namespace kv
