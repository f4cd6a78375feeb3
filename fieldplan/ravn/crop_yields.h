// The crop rows of one crop: its harvested yields gathered by product and yield category, which
// AAD_AFGROEDER and AAD_FJERNET rows they give, the N norm of the AAD_NORMER row, the harvest date
// of the sub-field's operations and the catch-crop figure of the field's chronology.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "datalayer/general/int_pair_list.h"
#include "datalayer/normbuffers/field_records.h"

namespace kv {

inline constexpr int32_t MainCropKind = 20;
inline constexpr int32_t CatchCropKind = 22;
// DAEAA_TYPE of a sub-field without catch crop.
inline constexpr int32_t NoCatchCropType = 9;

// One harvest consumption of the crop with what its standard yield line and yield type say.
struct THarvestYield {
    int32_t Date = 0;            // BHD_DATO as yyyymmdd
    double TreatedArea = 0;      // BHD_AREAL
    double Quantity = 0;         // MFB_MAENGDE
    double PlannedYield = 0;     // MFB_WMT_PLANUDBYTTE
    double NormQuantity = 0;     // SUL_MAENGDE
    bool MainProduct = true;     // SUL_PRODUKTTYPE 'J'
    int32_t YieldTypeNormNo = 0; // UDB_NORMNR
    char Behandling = 'N';       // UDB_BEHANDLING
    int32_t Unit = 0;            // UDB_ENHED_ID
};

// A consumed quantity, or the yield line's quantity when it holds the from-norm marker.
double HarvestQuantity(double consumed, double lineQuantity);

// 1 when the hundreds digit of the yield type's norm number is 8, else 2 for an untreated and 3
// for a treated yield; 0 for a yield type that is neither ('J', 'N') and is not converted.
int32_t YieldCategory(int32_t yieldTypeNormNo, char behandling);

// Product 1 (main) or 2 (by-product): the removal norm of the crop's standard crop, nullopt when
// there is none (the caller logs it).
using TRemovalNormLookup = std::function<std::optional<fr::TRec_NT_NORM_NFJERNET>(int32_t product)>;

// Groups whose removal is neither looked up nor written.
bool IsGroupWithoutRemoval(int32_t afgrGrp);

// A row to insert, MRKID and UDBID left to the caller (all rows of a product share the UDBID).
struct TCropYieldRow {
    int32_t Product = 1;
    int32_t Category = 1;
    fr::TRec_AAD_AFGROEDER Row{};
};

struct TCropYieldRows {
    std::vector<TCropYieldRow> Crops;
    // After the product's first crop row; nullopt when none is written.
    std::array<std::optional<fr::TRec_AAD_FJERNET>, 2> Removal;
};

// The yields of one crop of one kind (20 main crop, 22 catch crop); a new gathering per crop, so
// that no sum carries over to the next crop.
class TCropYieldGathering {
public:
    TCropYieldGathering(int32_t kind, int32_t afgrGrp);

    // Adds a harvest consumption; a yield type that is neither treated nor untreated adds nothing.
    void Add(const THarvestYield& yield, const TRemovalNormLookup& removalNorm);

    // The rows in insert order: main-product rows of categories 1 to 3, then the by-product rows;
    // mainHarvestDate is the main product's DAAGO_HOESTTID, subFieldArea the sub-field's DMA_AREAL.
    TCropYieldRows Rows(double subFieldArea, int32_t mainHarvestDate) const;

private:
    struct TAccumulator {
        bool Touched = false;
        int32_t Unit;
        double Yield;
        double PlannedYield;
        double TreatedArea;
    };
    struct TRemovalSums {
        double N, P, K;
    };
    fr::TRec_AAD_AFGROEDER Row(int32_t product, int32_t category, double subFieldArea,
                               int32_t harvestDate) const;

    int32_t kind_;
    int32_t afgrGrp_;
    std::array<std::array<TAccumulator, 3>, 2> acc_;
    std::array<TRemovalSums, 2> removal_;
    std::array<bool, 3> mainYieldMet_{};
    std::array<bool, 3> byYieldMet_{};
    bool noYield_ = true;
    bool noMainYield_ = true;
    int32_t byProductHarvestDate_;
};

// The harvest date of the sub-field's operations so far: the latest operation of code 3 as
// yyyymmdd; nullopt when there is none.
std::optional<int32_t> HarvestDateOfOperations(const TIntPairList& operationList);

// DANRM_PLD: a catch crop from harvest year 2002 on gets 0 unless the sub-field has no catch crop.
double NormerPld(int32_t kind, int32_t year, int32_t catchCropType, double norm);

// 12 × the shares of the field's earlier fields whose catch-crop row has a type other than 9;
// missing when none counts.
double PreviousCatchCropFigure(int32_t mrkId, std::span<const fr::TRec_AAD_MARKKRON> chronology,
                               std::span<const fr::TRec_AAD_EFTERAFGROEDEAREAL> catchCrops);

} // namespace kv
