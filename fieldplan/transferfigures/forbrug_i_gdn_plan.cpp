// A consumption's field in or out of the fertiliser plan.
#include "fieldplan/transferfigures/forbrug_i_gdn_plan.h"

#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "fieldplan/keyfigures/dyrk_func.h"

namespace kv {

namespace {

// Answers from a cache of one flag character per consumption and, on a miss, walks from the
// consumption to its crop, the crop's sub-field and that sub-field's field year, where the flag is
// read. The cache is dropped when the figure is dirty, which has to happen before the lookup. A
// link that cannot be found raises before anything is cached, so the next call tries again.
constexpr const char* Figure = "ntForbrugIGdnPlan";

} // namespace

TntForbrugIGdnPlan::TntForbrugIGdnPlan(TKeyFigureEngine& engine, std::string name, TTransferKeyFigures&)
    : TNoegleTal(engine, std::move(name)) {
    Subscribe(RequiredBufferOf<TKvBuffer>(M_MARKFORBRUG, Figure));
    Subscribe(RequiredBufferOf<TKvBuffer>(M_MARKAAR, Figure));
}

std::string TntForbrugIGdnPlan::Value(int32_t forbrugId, int32_t year) {
    if (IsDirty())
        cache_.clear();
    auto it = cache_.find(forbrugId);
    if (it == cache_.end()) {
        auto& consumptions = RequiredBufferOf<TDBBMarkForbrug>(M_MARKFORBRUG, Figure);
        fr::TRec_M_MARKFORBRUG mfb{};
        mfb.MFB_ID = forbrugId;
        mfb.MFB_HOSTAAR = year;
        int32_t pos = 0;
        // The Find calls return true when nothing is found, hence the throw on true.
        if (consumptions.FindAnyYear(&mfb, pos))
            throw EKvMissingData("ntForbrugIGdnPlan: forbrug " + std::to_string(forbrugId) + " findes ikke");
        // The year is read back from the record because the consumption may have been found in a
        // later year than the one asked for; crop and field year must be taken from that same
        // year.
        const int32_t y = mfb.MFB_HOSTAAR;
        fr::TRec_M_MARKAFGR maf;
        RequiredBufferOf<TDBBMarkAfgr>(M_MARKAFGR, Figure).Get(SkafMAFindex(forbrugId, pos, y), y, &maf);
        fr::TRec_M_DELMARK dmk{};
        dmk.DMK_ID = maf.MAF_DELMARK_ID;
        int32_t index = 0;
        if (RequiredBufferOf<TDBBDelmark>(M_DELMARK, Figure).Find(&dmk, index))
            throw EKvMissingData("ntForbrugIGdnPlan: delmark " + std::to_string(maf.MAF_DELMARK_ID) +
                                 " findes ikke");
        auto& fieldYears = RequiredBufferOf<TDBBMarkAar>(M_MARKAAR, Figure);
        fr::TRec_M_MARKAAR maa;
        SkafMarkAar(maa, dmk.DMK_MARK_ID, y, fieldYears.FirstYear());
        it = cache_.emplace(forbrugId, maa.MAA_GDNPLAN[0]).first;
        // Stamping only on a miss is enough: a dirty figure has just had its cache emptied, so its
        // lookup always misses.
        if (IsDirty())
            StampAfterComputing();
    }
    // Anything but J, a blank flag included, reads as N.
    return it->second == 'J' ? "J" : "N";
}

} // namespace kv
