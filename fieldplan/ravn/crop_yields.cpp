// The crop rows of one crop from its harvested yields.
#include "fieldplan/ravn/crop_yields.h"

#include <cmath>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/undef_arithmetic.h"
#include "fieldplan/ravn/ravn_values.h"

namespace kv {

double HarvestQuantity(double consumed, double lineQuantity) {
    return IsNormFloat(consumed) ? lineQuantity : consumed;
}

// The treatment letter is checked first, so norm number 812 with a blank letter gives 0 and not 1.
// Add relies on 0 to drop the harvest, and otherwise uses the result minus 1 as an array index.
int32_t YieldCategory(int32_t yieldTypeNormNo, char behandling) {
    if (behandling != 'J' && behandling != 'N')
        return 0;
    // The division drops the last two digits and the remainder keeps the hundreds digit: 1812
    // gives 18, then 8, so it lands in category 1 just as 812 does.
    if ((yieldTypeNormNo / 100) % 10 == 8)
        return 1;
    return behandling == 'N' ? 2 : 3;
}

bool IsGroupWithoutRemoval(int32_t afgrGrp) {
    switch (afgrGrp) {
    case 9:
    case 10:
    case 11:
    case 13:
    case 15:
    case 16:
        return true;
    default:
        return false;
    }
}

TCropYieldGathering::TCropYieldGathering(int32_t kind, int32_t afgrGrp)
    : kind_(kind), afgrGrp_(afgrGrp), byProductHarvestDate_(RavnMissing) {
    // Sums start as missing and not as 0, so that Rows can tell a crop with nothing added from one
    // whose harvest was zero. UndefAdd lets the first real figure replace the missing one.
    for (auto& product : acc_)
        for (TAccumulator& a : product)
            a = {false, MissingInt, MissingFloat, MissingFloat, MissingFloat};
    for (TRemovalSums& r : removal_)
        r = {MissingFloat, MissingFloat, MissingFloat};
}

// Sums one harvest into the slot of its product and category, notes which slots have met a yield,
// and adds treated harvests to the removal. The order of calls matters for the fields that are
// overwritten and not summed.
void TCropYieldGathering::Add(const THarvestYield& y, const TRemovalNormLookup& removalNorm) {
    const int32_t c = YieldCategory(y.YieldTypeNormNo, y.Behandling);
    if (c == 0)
        return;
    const int32_t p = y.MainProduct ? 1 : 2;
    TAccumulator& r = acc_[static_cast<size_t>(p - 1)][static_cast<size_t>(c - 1)];
    // A from-norm marker in either column stands for the yield line's quantity; taken as a number
    // it drove the sums out of range and the yields to -99.
    const double q = HarvestQuantity(y.Quantity, y.NormQuantity);
    const double planned = HarvestQuantity(y.PlannedYield, y.NormQuantity);
    r.Touched = true;
    // Unit and treated area are overwritten, so the last harvest of the slot decides them. After
    // areas of 3 and 5 the row shows 5, not 8.
    r.Unit = y.Unit;
    r.TreatedArea = y.TreatedArea;
    // Quantity times area is summed here and divided by the sub-field area in Row: 6 on 3 and 8 on
    // 5 give 58, which over an area of 10 becomes 5.8.
    r.Yield = UndefAdd(r.Yield, UndefMul(q, y.TreatedArea));
    r.PlannedYield = UndefAdd(r.PlannedYield, UndefMul(planned, y.TreatedArea));
    // The test reads the running sums, and a planned yield alone is enough to mark the slot as
    // met.
    if (r.Yield > 0 || r.PlannedYield > 0) {
        noYield_ = false;
        if (p == 1) {
            noMainYield_ = false;
            mainYieldMet_[static_cast<size_t>(c - 1)] = true;
        } else {
            byYieldMet_[static_cast<size_t>(c - 1)] = true;
        }
    }
    // An untreated by-product harvest outside category 1 sets the date, and a later one replaces
    // it. Rows puts this single date on the by-product rows of every category.
    if ((y.YieldTypeNormNo / 100) % 10 != 8 && p == 2 && c == 2)
        byProductHarvestDate_ = y.Date;
    if (y.Behandling == 'J' && !IsGroupWithoutRemoval(afgrGrp_)) {
        if (const std::optional<fr::TRec_NT_NORM_NFJERNET> norm = removalNorm(p)) {
            TRemovalSums& s = removal_[static_cast<size_t>(p - 1)];
            // The removal uses the quantity without the area. The percentage is not divided out
            // here: 6 at 85 gives 510, and 2 percent of that is 10.2, the same as 6 × 0.85 × 2.
            const double dryMatter = UndefMul(q, norm->DNNFJ_TORSTOFPRENHED);
            s.N = UndefAdd(s.N, UndefPctOf(dryMatter, norm->DNNFJ_N_INDHOLD));
            s.P = UndefAdd(s.P, UndefPctOf(dryMatter, norm->DNNFJ_P_INDHOLD));
            s.K = UndefAdd(s.K, UndefPctOf(dryMatter, norm->DNNFJ_K_INDHOLD));
        }
    }
}

fr::TRec_AAD_AFGROEDER TCropYieldGathering::Row(int32_t product, int32_t category, double subFieldArea,
                                                int32_t harvestDate) const {
    const TAccumulator& a = acc_[static_cast<size_t>(product - 1)][static_cast<size_t>(category - 1)];
    fr::TRec_AAD_AFGROEDER row;
    InitRecord(TCatalogueGeneration{FieldGeneration}, AAD_AFGROEDER, &row);
    // Main crop kind 20 gives 20 for the main product and 21 for the by-product; catch crop kind
    // 22 gives 22 and 23.
    row.DAAGO_AFGRKAT = kind_ + product - 1;
    row.DAAGO_AFGRGRP = afgrGrp_;
    // Categories 1 to 3 become 21 to 23. A slot that no harvest reached gets 0 here, while its
    // other figures become -99.
    row.DAAGO_AFGRANV = IntToRavn0(a.Touched ? 20 + category : MissingInt);
    row.DAAGO_ENHED = IntToRavn(a.Unit);
    row.DAAGO_UDBYTTE = RealToRavn(UndefDiv(a.Yield, subFieldArea));
    row.DAAGO_FORV_UDBYTTE = RealToRavn(UndefDiv(a.PlannedYield, subFieldArea));
    row.DAAGO_HOESTTID = harvestDate;
    row.DAAGO_BEH_AREAL = RealToRavn(a.TreatedArea);
    return row;
}

TCropYieldRows TCropYieldGathering::Rows(double subFieldArea, int32_t mainHarvestDate) const {
    TCropYieldRows out;
    const auto removalRow = [this](int32_t product) {
        const TRemovalSums& s = removal_[static_cast<size_t>(product - 1)];
        fr::TRec_AAD_FJERNET row;
        InitRecord(TCatalogueGeneration{FieldGeneration}, AAD_FJERNET, &row);
        row.DAFJR_N_FJ = RealToRavn(s.N);
        row.DAFJR_P_FJ = RealToRavn(s.P);
        row.DAFJR_K_FJ = RealToRavn(s.K);
        row.DAFJR_N_FIX = RealToRavn(MissingFloat);
        return row;
    };
    const auto anyAboveZero = [](const fr::TRec_AAD_FJERNET& r) {
        return r.DAFJR_N_FJ > 0 || r.DAFJR_P_FJ > 0 || r.DAFJR_K_FJ > 0;
    };

    for (int32_t c = 1; c <= 3; ++c) {
        const size_t i = static_cast<size_t>(c - 1);
        // A main row is written for a category with a main yield, for a by-product's category when
        // no main yield exists at all, or for category 1 when there is no yield whatever. At least
        // one main row therefore comes out for every crop.
        if (!(mainYieldMet_[i] || (byYieldMet_[i] && noMainYield_) || (noYield_ && c == 1)))
            continue;
        out.Crops.push_back({1, c, Row(1, c, subFieldArea, mainHarvestDate)});
        // The size is 1 just after the first main row, so the removal, summed over the categories,
        // is written once.
        if (out.Crops.size() == 1 && !IsGroupWithoutRemoval(afgrGrp_)) {
            fr::TRec_AAD_FJERNET r = removalRow(1);
            const double n = removal_[0].N;
            if (anyAboveZero(r)) {
                out.Removal[0] = r;
            } else if (!IsMissingFloat(n) && std::abs(n) < 1e-6) {
                r.DAFJR_N_FJ = r.DAFJR_P_FJ = r.DAFJR_K_FJ = 0.0;
                out.Removal[0] = r;
            }
        }
    }
    bool firstByProduct = true;
    for (int32_t c = 1; c <= 3; ++c) {
        const TAccumulator& a = acc_[1][static_cast<size_t>(c - 1)];
        if (!(a.Yield > 0 || a.PlannedYield > 0))
            continue;
        out.Crops.push_back({2, c, Row(2, c, subFieldArea, byProductHarvestDate_)});
        if (firstByProduct) {
            // The flag falls at the first by-product row even if no removal row results. Unlike
            // the main product, a by-product removal of zero writes nothing.
            firstByProduct = false;
            if (const fr::TRec_AAD_FJERNET r = removalRow(2); anyAboveZero(r))
                out.Removal[1] = r;
        }
    }
    return out;
}

std::optional<int32_t> HarvestDateOfOperations(const TIntPairList& operationList) {
    std::optional<int32_t> date;
    for (int32_t i = 1; i <= operationList.Count(); ++i) {
        const int32_t key = operationList.Get(i).Key;
        // A key is day number × 10000 + 5000 + operation code, so code 3 ends in 5003. The loop
        // keeps the last match, which is the latest date only if the list is sorted by key.
        if (key % 10000 - 5000 == 3)
            date = DayNoToRavnDate(key / 10000);
    }
    return date;
}

double NormerPld(int32_t kind, int32_t year, int32_t catchCropType, double norm) {
    if (kind == CatchCropKind && year >= 2002 && catchCropType != NoCatchCropType)
        return 0.0;
    return norm;
}

double PreviousCatchCropFigure(int32_t mrkId, std::span<const fr::TRec_AAD_MARKKRON> chronology,
                               std::span<const fr::TRec_AAD_EFTERAFGROEDEAREAL> catchCrops) {
    double figure = MissingFloat;
    for (size_t i = chronology.size(); i-- > 0;) {
        const fr::TRec_AAD_MARKKRON& k = chronology[i];
        if (k.DAMKR_MRKID != mrkId)
            continue;
        for (const fr::TRec_AAD_EFTERAFGROEDEAREAL& e : catchCrops) {
            if (e.DAEAA_MRKID == k.DAMKR_TIDL_MRKID) {
                if (e.DAEAA_TYPE != NoCatchCropType)
                    figure = UndefAdd(figure, UndefMul(12, k.DAMKR_DEL_AREAL));
                // The first catch-crop row of the earlier field decides, even when its type is 9;
                // later rows of the same field are not looked at.
                break;
            }
        }
    }
    return figure;
}

} // namespace kv
