// The fertiliser budget of 2002/03: the 2002/03 Skema B layout filled with the property's
// figures, the commercial fertiliser and the totals that depend on it from the plan.
#pragma once

#include "reports/framework/data_sets.h"
#include "reports/framework/report_library.h"
#include "reports/framework/skema_b_form.h"
#include "reports/framework/value_helpers.h"

namespace kv::reports {

DllInfo GoedningsBudgetInfo();

class TGoedningsBudget : public TSkemaBForm {
public:
    void CreateForm() override;
    bool AssignData(kv_strings* dataSets) override;

private:
    void StartRun();
    report::SubDetail& CreateDiverse();
    void CreateManure(report::SubDetail& rows);
    void CreateSummary();
    // A row of two quantities, kg N and livestock units, each with an inner and an outer column.
    double TwoColumnRow(report::ReportBand& band, double top, const char* kgRubric, const char* unitRubric,
                        const char* text, const char* sign, Column column);
    double Notes(report::ReportBand& band, double top, int first, int last);

    kv_list* adresse_ = nullptr;
    kv_list* ejendom_ = nullptr;
    kv_list* periode_ = nullptr;
    kv_list* arealsum_ = nullptr;
    kv_list* plantedaekke_ = nullptr;
    kv_list* harmoni_ = nullptr;
    kv_list* handelsGdn_ = nullptr;
    kv_list* nkvote_ = nullptr;
    kv_list* husdyrGdn_ = nullptr;
    kv_list* orgGdnLagre_ = nullptr;
    kv_list* overdraget_ = nullptr;
    kv_list* orgGdnType_ = nullptr;

    int32_t planYear_ = 0;
    double manureTotal_ = MissingReal;    // 609
    double manureAccounts_ = MissingReal; // 610
    double otherOrganic_ = MissingReal;   // 804
    double totalUse_ = MissingReal;       // 901
    double quota_ = MissingReal;          // 501
    double planned_ = MissingReal;        // 706, the planned commercial fertiliser
    double receivedLand_ = MissingReal;
    double handedOverLand_ = MissingReal;
    int32_t manureCursor_ = -1;
    int32_t transferCursor_ = -1;
    bool manureEmpty_ = false;
    bool transferEmpty_ = false;
};

} // namespace kv::reports
