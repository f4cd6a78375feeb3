// The state of one loaded report library (its one report form and its last error) and the
// helpers its exports share.
#pragma once

#include "reports/abi/library_last_error.h"
#include "reports/framework/report_library_abi.h"
#include "reports/framework/tbasis_rapport.h"

#include "platform/date_time.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#define KV_REPORT_EXPORT extern "C" __attribute__((visibility("default")))

// A report library's own two exports: GetDLLInfo answers what `info` (a callable giving a DllInfo)
// gives, AllocateResources keeps the form the callable after it creates. Written once at file
// scope, followed by a semicolon.
#define KV_REPORT_LIBRARY_EXPORTS(info, ...)                                                                 \
    KV_REPORT_EXPORT kv_bool GetDLLInfo(int32_t* no, double* validFrom, double* validTo,                     \
                                        kv_short_string* title, int32_t maxLen, kv_strings* dataSets,        \
                                        kv_strings* params) {                                                \
        return ::kv::reports::AnswerDllInfo(info, no, validFrom, validTo, title, maxLen, dataSets, params);  \
    }                                                                                                        \
    KV_REPORT_EXPORT kv_bool AllocateResources(void) {                                                       \
        return ::kv::reports::AllocateReportForm(__VA_ARGS__);                                               \
    }                                                                                                        \
    static_assert(true)

namespace kv::reports {

class ReportLibrary : public LibraryLastError {
public:
    // The library's own state; each library has its copy, as the framework is linked into each.
    static ReportLibrary& Instance();

    TBasisRapport* Form() const { return form_.get(); }
    // The form or, when none exists, an exception for the caller's code.
    TBasisRapport& RequireForm() const;
    void SetForm(std::unique_ptr<TBasisRapport> form);
    void FreeForm();

    // Whether the form's last SetData succeeded: a failed one may leave the form holding some of
    // the host's lists and not others, and printing it would read through the missing ones.
    bool HasAssignedData() const { return form_ != nullptr && dataAssigned_; }
    void SetDataAssigned(bool assigned) { dataAssigned_ = assigned; }

private:
    std::unique_ptr<TBasisRapport> form_;
    bool dataAssigned_ = false;
};

// Makes the library's own application object when the host has none.
void EnsureApplication();

// What a report's GetDLLInfo answers.
struct DllInfo {
    int32_t no = 0;
    TDateTime validFrom = 0;
    TDateTime validTo = 0; // 1 January 1901: no end
    std::string title;
    std::vector<std::string> dataSets;
    std::vector<std::string> params;
};

kv_bool AnswerDllInfo(const std::function<DllInfo()>& info, int32_t* no, double* validFrom, double* validTo,
                      kv_short_string* title, int32_t maxLen, kv_strings* dataSets, kv_strings* params);
// Creates the report's form; an exception while its bands are built is kept with code 21 and
// the form is kept all the same.
kv_bool AllocateReportForm(const std::function<std::unique_ptr<TBasisRapport>()>& create);

} // namespace kv::reports
