// What sets the subsidy applications' field lists apart: the organic list of 2002/03 and of
// 2003/04, and the environment-related (MB) list of 2003/04.
#pragma once

#include "platform/date_time.h"

#include <string>
#include <vector>

namespace kv::reports {

enum class ListFooter { TotalArea, Nothing, Signature };

struct SubsidyListEdition {
    int32_t no;
    const char* title;
    TDateTime validFrom;
    TDateTime validTo;
    bool mainFields;    // "HovedMarker" is requested and its fields (and field 0-0) are left out
    int32_t yearOffset; // report year = FraAar + offset
    bool periodFromAar; // the page header's period starts at FraAar, not FraAar - 1
    bool checksData;    // no field of the year refuses to print
    bool cropAndTime;   // crop, conversion year and month columns
    bool repeatHeads;   // the column heads open every page
    bool blankCrop;     // a missing crop prints a blank, not an empty text
    ListFooter footer;
    const char* reportName;
    std::vector<std::string> headings;
    const char* yearHead;
    std::vector<std::string> crossColumns; // the applicant's columns after the figures
};

const SubsidyListEdition& Organic2002();
const SubsidyListEdition& Organic2003();
const SubsidyListEdition& EnvironmentSubsidy2003();

} // namespace kv::reports
