// "Grovfoderoversigt": the roughage of a plan year in feed units, per crop in six forage groups,
// with group sums, the grand total and the feed units per dairy cow.
#pragma once

#include "reports/framework/data_sets.h"
#include "reports/framework/group_trigger.h"
#include "reports/framework/report_library.h"
#include "reports/framework/tbasis_rapport.h"

#include <set>
#include <string>
#include <vector>

namespace kv::reports {

DllInfo ForageInfo();

class TGrovFoder : public TBasisRapport {
public:
    void CreateForm() override;
    bool AssignData(kv_strings* dataSets) override;

private:
    // One printed crop line: the consecutive yields of one crop name within a section.
    struct Line {
        int section; // 0 to 5
        std::string crop;
        double area;
        double total;
    };
    void StartRun();
    std::set<int32_t> CropKeys(bool (*inRange)(int32_t code)) const;
    std::vector<int> Yields(const std::set<int32_t>* keys, bool (*useFits)(int32_t use)) const;
    const DyrkningsListeRec& Yield(int i) const { return RecordAt<DyrkningsListeRec>(*yields_, i); }
    double DairyCows() const;
    bool FirstOfSection() const;
    bool LastOfSection() const;
    std::string GroupValue(const std::string& band) const;

    kv_list* ejendom_ = nullptr;
    kv_list* periode_ = nullptr;
    kv_list* adresse_ = nullptr;
    kv_list* yields_ = nullptr;
    kv_list* crops_ = nullptr;
    kv_list* holdings_ = nullptr;
    int32_t year_ = 0;
    std::vector<Line> lines_;
    int line_ = -1;
    double sectionTotal_ = 0;
    double grandTotal_ = 0;
    ExpressionFunctions functions_;
};

} // namespace kv::reports
