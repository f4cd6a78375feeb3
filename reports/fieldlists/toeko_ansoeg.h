// The field list of a subsidy application: the property's fields of the plan year with field
// number, field-block number and area, and columns left for the applicant's crosses.
#pragma once

#include "reports/fieldlists/subsidy_list_edition.h"
#include "reports/framework/data_sets.h"
#include "reports/framework/group_trigger.h"
#include "reports/framework/report_library.h"
#include "reports/framework/tbasis_rapport.h"

#include <string>

namespace kv::reports {

DllInfo SubsidyListInfo(const SubsidyListEdition& edition);
// 12345 as "123-45", 12305 as "123-05"; missing as "".
std::string FieldBlockText(int32_t number);

class TOekoAnsoeg : public TBasisRapport {
public:
    explicit TOekoAnsoeg(const SubsidyListEdition& edition) : edition_(edition) {}
    void CreateForm() override;
    bool AssignData(kv_strings* dataSets) override;
    bool HasData() override;

private:
    void StartRun();
    void ColumnHeads(report::ReportBand& band);
    const DelMarkListeRec& Field(int index) const { return RecordAt<DelMarkListeRec>(*fields_, index); }
    bool MainField(const DelMarkListeRec& field) const;
    bool Listed(const DelMarkListeRec& field) const;
    std::string Crop(const DelMarkListeRec& field) const;

    const SubsidyListEdition& edition_;
    kv_list* ejendom_ = nullptr;
    kv_list* periode_ = nullptr;
    kv_list* adresse_ = nullptr;
    kv_list* fields_ = nullptr;
    kv_list* crops_ = nullptr;
    kv_list* mainFields_ = nullptr;
    int32_t year_ = 0;
    int cursor_ = -1;
    bool emptyLine_ = false;
    bool emptyLineGiven_ = false;
    bool inList_ = false;
    double totalArea_ = 0;
    TQREvMyFunc groupTrigger_{{"bndFirstTxt", "bndHeaderband"}};
    ExpressionFunctions functions_;
};

} // namespace kv::reports
