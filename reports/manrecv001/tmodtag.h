// "Modtaget organisk gødning": the plan year's receipts of organic manure per supplier, with a
// sum per supplier, a grand total and the suppliers' addresses.
#pragma once

#include "reports/framework/data_sets.h"
#include "reports/framework/group_trigger.h"
#include "reports/framework/report_library.h"
#include "reports/framework/tbasis_rapport.h"

#include <string>

namespace kv::reports {

DllInfo ManRecvInfo();

class TModtag : public TBasisRapport {
public:
    void CreateForm() override;
    bool AssignData(kv_strings* dataSets) override;
    bool HasData() override;

private:
    void StartRun();
    void ColumnHeads(report::ReportBand& band);
    bool IsReceipt(int index) const;
    const HusdyrGdnHaendRec& Event(int index) const { return RecordAt<HusdyrGdnHaendRec>(*events_, index); }
    // The partner the event's supplier number names, or nullptr.
    const NavneListeRec* Partner(const HusdyrGdnHaendRec& event) const;
    int NextReceipt(int index) const;
    std::string GroupValue(const std::string& band) const;

    kv_list* ejendom_ = nullptr;
    kv_list* periode_ = nullptr;
    kv_list* adresse_ = nullptr;
    kv_list* events_ = nullptr;
    kv_list* partners_ = nullptr;

    int32_t year_ = 0;
    int cursor_ = -1;
    bool receiptsExist_ = false;
    bool emptyLineGiven_ = false;
    bool emptyLine_ = false;
    bool supplierEnds_ = false;
    bool inReceipts_ = false; // the column heads repeat at the top of a page
    double supplierKgN_ = 0;
    double supplierDE_ = 0;
    double totalKgN_ = 0;
    double totalDE_ = 0;
    ExpressionFunctions functions_;
};

} // namespace kv::reports
