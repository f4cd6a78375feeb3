// The exports every report library shares; GetDLLInfo and AllocateResources are the report's.
#include "reports/framework/report_library.h"
#include "reports/framework/short_string.h"

using kv::reports::ReportLibrary;

namespace {

const char* const NoDataToPrint = "No data to print";

} // namespace

KV_REPORT_EXPORT kv_bool dllResourcesAllocated(kv_bool* allocated) {
    if (allocated != nullptr)
        *allocated = ReportLibrary::Instance().Form() != nullptr ? 1 : 0;
    return 1;
}

KV_REPORT_EXPORT kv_bool SetData(kv_strings* dataSets) {
    ReportLibrary& library = ReportLibrary::Instance();
    return library.Guard(6, [&] { return library.RequireForm().AssignData(dataSets); });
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
    ReportLibrary& library = ReportLibrary::Instance();
    return library.Guard(9, [&] {
        kv::reports::TBasisRapport& form = library.RequireForm();
        if (!form.HasData()) {
            library.Fail(52, NoDataToPrint);
            return false;
        }
        return form.PrintReport();
    });
}

KV_REPORT_EXPORT kv_bool Preview(void) {
    ReportLibrary& library = ReportLibrary::Instance();
    return library.Guard(8, [&] {
        kv::reports::TBasisRapport& form = library.RequireForm();
        if (!form.HasData()) {
            library.Fail(52, NoDataToPrint);
            return false;
        }
        return form.PreviewReport();
    });
}

KV_REPORT_EXPORT kv_bool FreeResources(void) {
    ReportLibrary& library = ReportLibrary::Instance();
    return library.Guard(5, [&] {
        library.FreeForm();
        return true;
    });
}

KV_REPORT_EXPORT void GetLastError(int32_t* code, kv_short_string* msg, int32_t maxLen) {
    ReportLibrary::Instance().AnswerLastError(code, msg, maxLen);
}
