// Our own small report for tests and benchmarks: the sub-fields of a harvest year with their
// crops, under the suite's page header and footer.
#pragma once

#include "reports/framework/data_sets.h"
#include "reports/framework/group_trigger.h"
#include "reports/framework/report_library.h"
#include "reports/framework/tbasis_rapport.h"
#include "reports/framework/value_helpers.h"

#include <vector>

namespace kv::reports {

// The report's number, period of validity, title and requests, as GetDLLInfo answers them.
DllInfo TestReportInfo();

class TTestRapport : public TBasisRapport {
public:
    void CreateForm() override;
    bool AssignData(kv_strings* dataSets) override;
    bool HasData() override;

private:
    void StartRun();
    std::vector<const DelMarkListeRec*> RowsOfYear(int32_t year) const;
    const MarkAfgrListeRec* Crop(const DelMarkListeRec& row, int32_t nr) const;
    std::string CropName(const DelMarkListeRec& row, int32_t nr) const;
    const DelMarkListeRec& Row() const { return *rows_.at(static_cast<size_t>(Rapport.RecordNumber() - 1)); }

    kv_list* ejendom_ = nullptr;
    kv_list* periode_ = nullptr;
    kv_list* adresse_ = nullptr;
    kv_list* delmark_ = nullptr;
    kv_list* markAfgr_ = nullptr;
    kv_list* arealsum_ = nullptr;
    int32_t harvestYear_ = 0;
    std::vector<const DelMarkListeRec*> rows_;
    double totalArea_ = MissingReal;
    TQREvMyFunc groupTrigger_{{"grpMarkliste"}};
    ExpressionFunctions functions_;
};

} // namespace kv::reports
