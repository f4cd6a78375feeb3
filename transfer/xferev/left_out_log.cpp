// Lines of the consumptions left out of a transfer.
#include "transfer/xferev/left_out_log.h"

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/norm_classes_fixed.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "fieldplan/keyfigures/table_buffer.h"
#include "platform/date_time.h"
#include "transfer/xferev/xferev_log.h"

namespace kv {

namespace {

std::string Number(int32_t n) {
    // A missing number still fills its place: field 1 with a missing sub-field number gives "1-"
    // and one blank.
    return IsMissingInt(n) ? " " : std::to_string(n);
}

// A type without a fixed text is no error here: the missing-data exception ends in one blank, so
// the consumption is still listed.
std::string TypeName(int32_t forbrugsType) {
    char text[31] = {};
    try {
        TableBuffer<TDBBFasteTekster>(M_FASTETEKSTER).GetText(5, forbrugsType, text);
    } catch (const EKvMissingData&) {
        return " ";
    }
    return FieldText(text);
}

} // namespace

void TLeftOutLog::MissingNorm(int32_t markNr, int32_t delmarkNr, const TDateRec& date, int32_t forbrugsType) {
    // Nothing is written until a norm is missing, so a run that leaves nothing out gets no
    // heading; headed_ then holds until NewHeading clears it.
    if (!headed_) {
        log_.Write(heading_);
        headed_ = true;
    }
    const std::string dateText = IsMissingDate(date) ? " " : DateToStr(DateRecToDateTime(date));
    log_.Write(Number(markNr) + "-" + Number(delmarkNr) + "\t" + dateText + "\t" + TypeName(forbrugsType) +
               "\tManglende normreference\r\n");
}

} // namespace kv
