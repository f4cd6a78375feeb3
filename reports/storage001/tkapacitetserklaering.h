// "Kapacitetsopgørelse for husdyrgødning": for each manure store of the plan year its present,
// projected, needed and extra capacity, with the signatures of adviser and owner.
#pragma once

#include "reports/framework/data_sets.h"
#include "reports/framework/group_trigger.h"
#include "reports/framework/report_library.h"
#include "reports/framework/tbasis_rapport.h"

namespace kv::reports {

DllInfo StorageInfo();

class TKapacitetserklaering : public TBasisRapport {
public:
    void CreateForm() override;
    bool AssignData(kv_strings* dataSets) override;
    bool HasData() override;

private:
    const OrgGdnLagreRec& Store(int index) const { return RecordAt<OrgGdnLagreRec>(*stores_, index); }
    bool Counts(const OrgGdnLagreRec& store) const;
    // Advances the cursor to the next store of the report year; false past the end.
    bool Step(int& cursor) const;

    kv_list* ejendom_ = nullptr;
    kv_list* periode_ = nullptr;
    kv_list* adresse_ = nullptr;
    kv_list* stores_ = nullptr;
    int32_t year_ = 0;
    int attachmentCursor_ = -1;
    int capacityCursor_ = -1;
    TQREvMyFunc groupTrigger_{{"grpPrimeTxt", "grpGdnLagre", "grpLandmandsnavn"}};
    ExpressionFunctions functions_;
};

} // namespace kv::reports
