// The crop section's codes and green-cover state.
#include "fieldplan/ravn/crop_section.h"

#include "fieldplan/ravn/sub_field_values.h"

namespace kv {

// The flags carry the history of the sub-field, so its crops must be passed in termin order with
// the same flags. For example, group 100 in termin 1 gives 22, and a termin-2 crop after it is
// then refused with 0.
int32_t CropConversionCode(int32_t termin, int32_t afgrGrp, const std::string& subFieldLabel,
                           TCropSectionFlags& flags, const TConvLogSink& log, std::string& afterMessage) {
    // Keeps a previous crop's message from being reported again.
    afterMessage.clear();
    int32_t code = 0;
    if (afgrGrp == 9) {
        if (termin == 1) {
            flags.OtherCrop = true;
            log(2, "ANDEN Afgrøde (med termin = 1) på mark: " + subFieldLabel +
                       " -> Afgrøde IKKE oprettet i RAVN");
        }
    } else if (termin == 1) {
        code = 20;
        if (afgrGrp == 100) {
            code = 22;
            afterMessage = "Efterafgrøde som første afgrøde på mark: " + subFieldLabel;
        }
    } else if (termin == 2) {
        if (flags.CatchCropConverted) {
            log(2, "EfterAfgrøde efter efterafgrøde på mark: " + subFieldLabel +
                       " -> Afgrøde IKKE oprettet i RAVN");
        } else {
            if (flags.OtherCrop)
                log(2, "EfterAfgrøde efter ANDEN afgrøde på mark: " + subFieldLabel);
            code = 22;
        }
    } else {
        log(2, "Afgrøde med termin > 2 på mark: " + subFieldLabel + " -> Afgrøde IKKE oprettet i RAVN");
    }
    // Covers both ways to code 22, in termin 1 and in termin 2.
    if (code == 22)
        flags.CatchCropConverted = true;
    return code;
}

// A main crop's reference is stored for every group 1 to 12, at index group - 1, even when the
// group is not green.
void TGreenCover::AddCrop(int32_t termin, int32_t grMrkGrp, const std::string& ref,
                          const TIntPairList& operationList, int32_t hostAar) {
    if (termin == 1) {
        MainRef = ref;
        MainGroup = grMrkGrp;
        GreenGroup = grMrkGrp == 2 || grMrkGrp == 3 || grMrkGrp == 4 || grMrkGrp == 5 || grMrkGrp == 8 ||
                     grMrkGrp == 9 || grMrkGrp == 10 || grMrkGrp == 12;
        State = 0;
        if (grMrkGrp >= 1 && grMrkGrp <= 12)
            Refs[static_cast<size_t>(grMrkGrp - 1)] = ref;
    } else if (termin == 2 && !GreenGroup) {
        // Without a main crop State is still -99, so the crop does not become green cover even if
        // no soil work is found.
        if (HasAutumnSoilWork(operationList, hostAar))
            State = 1;
        GreenGroup = State == 0;
        if (GreenGroup) {
            MainGroup = 6;
            Refs[5] = ref;
        }
    }
}

// Setting Covered to the full area makes a second call add nothing.
void TGreenCover::CoverRest(double subFieldArea) {
    if (!GreenGroup || MainGroup < 1 || MainGroup > 12)
        return;
    const double rest = subFieldArea - Covered;
    if (rest > 0) {
        Areas[static_cast<size_t>(MainGroup - 1)] += rest;
        Covered = subFieldArea;
    }
}

} // namespace kv
