// Reading a store's events of a year.
#include "fieldplan/transferfigures/lager_haend.h"

#include "datalayer/general/kv_string_list.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/propertybuffers/manure_event_buffer.h"

namespace kv {

// Reads a store's manure events lazily, one list of buffer positions per event type, and finds the
// analysis event by walking the type 6 list. A null list means not yet read; an empty one is a
// valid answer and is not read again. The positions are only good for the object's own year.
const std::vector<int32_t>& TLagerHaend::HaendListe(int32_t type) {
    auto& list = lists_.at(static_cast<size_t>(type));
    if (!list) {
        TKvStringList dates;
        // The buffer takes a bit mask of types, so a single type becomes one bit: type 6 gives 64.
        RequiredBufferOf<TDBBHusdyrGdnHaend>(M_HUSDYRGDNHAEND, "TLagerHaend")
            .ListStoreDates(lagerId_, aar_, static_cast<uint8_t>(1u << type), dates);
        auto positions = std::make_unique<std::vector<int32_t>>();
        for (int i = 0; i < dates.Count(); ++i)
            positions->push_back(dates.GetInt(i));
        list = std::move(positions);
    }
    return *list;
}

int32_t TLagerHaend::AnalyseHaend() {
    // 0 stands for not yet sought and MissingInt for sought without result, so a store with no
    // analysis is searched only once.
    if (analyse_ == 0) {
        analyse_ = MissingInt;
        auto& events = RequiredBufferOf<TDBBHusdyrGdnHaend>(M_HUSDYRGDNHAEND, "TLagerHaend");
        for (int32_t pos : HaendListe(6)) {
            fr::TRec_M_HUSDYRGDNHAEND ghn;
            events.Get(pos, aar_, &ghn);
            if (ghn.GHN_EXTRADATA[0] == 'J') {
                analyse_ = ghn.GHN_ID;
                break;
            }
        }
    }
    return analyse_;
}

// The entries are held by pointer, so a returned reference survives later additions, but not
// Clear.
TLagerHaend& TLagerHaendList::FindOrAdd(int32_t lagerId, int32_t aar) {
    for (const auto& item : items_)
        if (item->LagerId() == lagerId && item->Aar() == aar)
            return *item;
    items_.push_back(std::make_unique<TLagerHaend>(lagerId, aar));
    return *items_.back();
}

} // namespace kv
