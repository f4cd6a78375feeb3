// MarkToEv.bin: one record per field crop of the harvest year, with the crop code of the
// authority's fertiliser announcement its area is summed under.
#pragma once

#include <string>

#include "transfer/xferev/ev_file_writer.h"

namespace kv {

class TTransferKeyFigures;
class TKeyFigureEngine;

struct TPLDCodeChoice {
    bool Found = false;
    int32_t NBehov = 0;
    // The last code tried; MissingInt when the preceding crop's type gives none to try.
    int32_t Code = 0;
};
// The announcement code of crop code c in harvest year y on soil group j after crops of N types
// p1 (last year) and p2 (the year before).
TPLDCodeChoice ChoosePLDCode(TKeyFigureEngine& engine, int32_t y, int32_t j, int32_t p1, int32_t p2,
                             int32_t c);

class TmarktoEv : public TEvFileWriter {
public:
    TmarktoEv(std::string fileName, int32_t aar, TTransferKeyFigures& figures);
    std::string FallbackText() const override;

protected:
    void Fill() override;

private:
    struct TYield {
        double PerHa;
        int32_t Enhed;
    };
    struct TSeed {
        std::string Sorter;
        double Maengde;
        int32_t Enhed;
    };
    TYield YieldPerHa(int32_t mafId, int32_t mafPos);
    TSeed SeedAndVarieties(int32_t mafId, int32_t mafPos, const std::string& stdAfgrRef);
    // The N types of the crops grown before the sub-field's crop one and two years back; 0 each
    // where there is none.
    void PrecedingTypes(int32_t delmarkId, int32_t& p1, int32_t& p2);

    TTransferKeyFigures& figures_;
};

} // namespace kv
