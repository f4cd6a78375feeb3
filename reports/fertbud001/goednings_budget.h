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

private:
    void StartRun();
    report::SubDetail& CreateDiverse();
    void CreateManure(report::SubDetail& rows);
    void CreateSummary();
    // A row of two quantities, kg N and livestock units, each with an inner and an outer column.
    double TwoColumnRow(report::ReportBand& band, double top, const char* kgRubric, const char* unitRubric,
                        const char* text, const char* sign, Column column);
    double Notes(report::ReportBand& band, double top, int first, int last);

    double otherOrganic_ = MissingReal; // 804
    double planned_ = MissingReal;      // 706, the planned commercial fertiliser
};

} // namespace kv::reports
