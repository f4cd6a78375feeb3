// The crop section of a sub-field year: which code a crop is converted with (or that it gets no
// crop row) by its termin and group, and the green-cover state its crops build up.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "datalayer/general/int_pair_list.h"

namespace kv {

using TConvLogSink = std::function<void(int kind, const std::string& text)>;

// The flags one sub-field's crops share, reset for each sub-field year.
struct TCropSectionFlags {
    bool OtherCrop = false;          // a termin-1 crop of group 9
    bool CatchCropConverted = false; // a crop converted with code 22
};

// 20 (main crop), 22 (catch crop) or 0 (no crop row, logged). A termin-1 crop of group 100 is a
// catch crop; its message follows the conversion (afterMessage). A crop converted with 22 makes
// a later termin-2 crop a second catch crop, which is refused.
int32_t CropConversionCode(int32_t termin, int32_t afgrGrp, const std::string& subFieldLabel,
                           TCropSectionFlags& flags, const TConvLogSink& log, std::string& afterMessage);

// The green cover of a sub-field year: areas and crop references by green-cover group 1 to 12.
class TGreenCover {
public:
    // -99 no main crop seen, 0 main crop seen, 1 autumn soil work after it.
    int32_t State = -99;
    bool GreenGroup = false;
    int32_t MainGroup = 0;
    std::string MainRef;
    std::array<double, 12> Areas{};
    std::array<std::string, 12> Refs;
    double Covered = 0;

    // A crop of the crop list with its green-cover group (L1AGT_GRMRKGRP).
    void AddCrop(int32_t termin, int32_t grMrkGrp, const std::string& ref, const TIntPairList& operationList,
                 int32_t hostAar);
    // With a green group, what next year's fields do not cover is the main crop's.
    void CoverRest(double subFieldArea);
};

} // namespace kv
