// "Fosfortilførsel": nitrogen and phosphorus supplied to each sub-field with waste products over
// the two years before the plan year, the plan year and the year after, in landscape.
#pragma once

#include "reports/framework/data_sets.h"
#include "reports/framework/group_trigger.h"
#include "reports/framework/report_library.h"
#include "reports/framework/tbasis_rapport.h"

#include <string>
#include <vector>

namespace kv::reports {

DllInfo PhosphorusInfo();

class TFosforTilfoersel : public TBasisRapport {
public:
    void CreateForm() override;
    bool AssignData(kv_strings* dataSets) override;
    bool HasData() override;

private:
    struct YearColumn {
        int32_t status = -1; // -1: the sub-field has no record that year
        double area = 0;
        std::vector<const DyrkningsListeRec*> applications;
        double kgP = 0; // per ha, summed
        bool Unavailable() const { return status == 3 || status == -1; }
    };
    void StartRun();
    void FillColumn(YearColumn& column, int32_t year);
    bool MainField(int32_t markNr) const;
    const DelMarkListeRec& Field(int i) const { return RecordAt<DelMarkListeRec>(*fields_, i); }
    const HusdyrGdnHaendRec* Product(const DyrkningsListeRec& operation) const;
    std::string GroupValue(const std::string& band) const;

    kv_list* ejendom_ = nullptr;
    kv_list* periode_ = nullptr;
    kv_list* adresse_ = nullptr;
    kv_list* fields_ = nullptr;
    kv_list* events_ = nullptr;
    kv_list* operations_ = nullptr;
    kv_list* mainFields_ = nullptr;
    kv_list* crops_ = nullptr;
    bool showFertiliser_ = false;

    int32_t planYear_ = 0;
    int fieldCursor_ = -1;
    int32_t markNr_ = 0;
    int32_t delmarkNr_ = 0;
    YearColumn columns_[4];
    int rowCursor_ = -1;
    bool firstThreeUnavailable_ = false;
    bool lastThreeUnavailable_ = false;
    ExpressionFunctions functions_;
};

} // namespace kv::reports
