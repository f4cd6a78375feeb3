// The exports every report library shares; GetDLLInfo and AllocateResources are the report's.
#include "reports/abi/short_string.h"
#include "reports/framework/report_library.h"

using kv::reports::ReportLibrary;

namespace {

const char* const NoDataToPrint = "No data to print";

// Print and Preview share their checks: a form, data it was given whole, and something to print.
template <class Run> kv_bool RunOutput(int32_t code, Run run) {
    ReportLibrary& library = ReportLibrary::Instance();
    return library.Guard(code, [&] {
        kv::reports::TBasisRapport& form = library.RequireForm();
        // The assigned flag is tested first, so a form left half filled is not asked whether it
        // has data.
        if (!library.HasAssignedData() || !form.HasData()) {
            // Nothing is thrown here, so the error has to be recorded explicitly; 52 tells an
            // empty report from a failed run.
            library.Fail(52, NoDataToPrint);
            return false;
        }
        return run(form);
    });
}

} // namespace

// Answers 1 even without a form; the state itself goes through the pointer.
KV_REPORT_EXPORT kv_bool dllResourcesAllocated(kv_bool* allocated) {
    if (allocated != nullptr)
        *allocated = ReportLibrary::Instance().Form() != nullptr ? 1 : 0;
    return 1;
}

KV_REPORT_EXPORT kv_bool SetData(kv_strings* dataSets) {
    ReportLibrary& library = ReportLibrary::Instance();
    // Cleared before the attempt, so that data from an earlier call no longer counts if this one
    // fails.
    library.SetDataAssigned(false);
    const bool assigned = library.Guard(6, [&] {
        if (dataSets == nullptr || dataSets->ops == nullptr)
            throw kv::Exception("Værtens liste over datasæt mangler");
        return library.RequireForm().AssignData(dataSets);
    });
    // Guard gives false for an exception as well as for a refusal by AssignData, and either way
    // Print and Preview stay blocked.
    library.SetDataAssigned(assigned);
    return assigned;
}

KV_REPORT_EXPORT kv_bool SetPrinterPort(const kv_short_string* port) {
    ReportLibrary& library = ReportLibrary::Instance();
    return library.Guard(30, [&] {
        library.RequireForm().SetPrinterPort(kv::reports::FromShortString(port));
        return true;
    });
}

KV_REPORT_EXPORT kv_bool SetPrinterOptions(int32_t copies, int32_t printerIndex, int32_t reserved) {
    ReportLibrary& library = ReportLibrary::Instance();
    return library.Guard(
        7, [&] { return library.RequireForm().ApplyPrinterOptions(copies, printerIndex, reserved); });
}

KV_REPORT_EXPORT kv_bool Print(void) {
    return RunOutput(9, [](kv::reports::TBasisRapport& form) { return form.PrintReport(); });
}

KV_REPORT_EXPORT kv_bool Preview(void) {
    return RunOutput(8, [](kv::reports::TBasisRapport& form) { return form.PreviewReport(); });
}

// Works without a form too, since resetting an empty pointer does nothing.
KV_REPORT_EXPORT kv_bool FreeResources(void) {
    ReportLibrary& library = ReportLibrary::Instance();
    return library.Guard(5, [&] {
        library.FreeForm();
        return true;
    });
}

// Runs outside Guard, as it reads the error that a guarded call stored.
KV_REPORT_EXPORT void GetLastError(int32_t* code, kv_short_string* msg, int32_t maxLen) {
    ReportLibrary::Instance().AnswerLastError(code, msg, maxLen);
}
