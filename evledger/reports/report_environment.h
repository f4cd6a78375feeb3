// What the sections of the printed accounts read while they print: the program's instances, the
// session (current member and period, the member's and user's values), the job, the regional
// settings and the clock.
#pragma once

#include "evledger/reports/report_job.h"
#include "evledger/shell/ev_instances.h"
#include "evledger/shell/ev_session.h"
#include "platform/format_settings.h"
#include "platform/report/report_clock.h"

namespace kv {

class TdmEvMain;
class TdmGrundoplysninger;

struct TReportEnvironment {
    explicit TReportEnvironment(TEvApplication& app) : App(app) {}

    TEvApplication& App;
    // The main window's session; set before the first job (the main window is made after the
    // report module).
    TEvSession* Session = nullptr;
    TReportJob Job;
    FormatSettings Format = DefaultFormatSettings();
    report::ReportClock Clock = report::SystemClock();

    // Raise kv::Exception when the instance or the session is missing.
    TEvSession& Sess() const;
    TdmEvMain& dmEvMain() const;
    TdmGrundoplysninger& dmGrundoplysninger() const;
    template <class T> T* As(EvSlot slot) const { return App.As<T>(slot); }
};

} // namespace kv
