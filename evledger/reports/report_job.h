// What one print job of the accounts shares with its sections: the member and period taken when
// the ordering dialog opened, the job's page count and the names of the sections chosen in it.
#pragma once

#include <set>
#include <string>

#include "platform/date_time.h"

namespace kv {

struct TReportJob {
    int MemberId = 0;
    int PeriodId = 0; // 0: no period chosen
    TDateTime PeriodStart = 0;
    TDateTime PeriodEnd = 0;
    // The pages of every section of the job, known once the preparation pass has run.
    int TotalPages = 0;
    // The instance names of the chosen sections ("qrEvStaldOgMarkN"), filled before any section
    // is prepared so that every pass sees the same choice.
    std::set<std::string> ChosenReports;

    bool Chosen(const std::string& instanceName) const { return ChosenReports.count(instanceName) > 0; }
};

} // namespace kv
