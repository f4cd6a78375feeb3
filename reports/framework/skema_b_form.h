// What every Skema B edition and fertiliser budget has alike: the data sets they all read, the
// property's page header, the address and cessation boxes, the rows of manure types and of handed
// over use, the livestock units, and the rubrics they compute alike (livestock manure, processed
// livestock manure, commercial fertiliser and urea, other organic fertiliser, quota, plant cover).
// An edition calls these and states only what its form changes.
#pragma once

#include "reports/framework/data_sets.h"
#include "reports/framework/rubric_form.h"
#include "reports/framework/value_helpers.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace kv::reports {

// A figure that is there and is 0 (a missing figure is not).
bool IsZero(double x);
// The form's cross: "Ja: X" when set, else "Ja:".
std::string YesNo(bool yes);

// The fifteen data sets Skema B requests from 2003/04 on, in their order.
std::vector<std::string> SkemaBDataSets();
// The rubric a kind of fertiliser is accounted under; " " for a kind the table lacks.
std::string KindRubric(const std::map<int32_t, const char*>& rubrics, int32_t kind);

// The next-data rule of a row section: every record, then once more the empty-list row when the
// list is empty or its last record is of another year than the plan year.
void NextRowOrEmpty(int32_t& cursor, bool& emptyRow, const kv_list& list, int32_t planYear, bool& more);

class TSkemaBForm : public TRubrikForm {
public:
    bool AssignData(kv_strings* dataSets) override;

protected:
    // Binds the lists of the data sets every edition requests; an edition that requests more binds
    // them after these.
    virtual void BindLists();
    // Whether a livestock record's norm production is corrected (rubric 404).
    virtual bool Corrected(const HusrdyrholdRec& rec) const;
    // Rubric 404 over the livestock records.
    std::string CorrectedRubric(const kv_list& husdyrhold) const;

    // The page header's name label and title.
    void AddPageHeader(const std::string& title);
    // The page header's texts of a run; the plan period shows from firstYear.
    void ShowPageHeader(int32_t firstYear);
    // The user's name, address, telephone and identification number (idLabel, idCaption).
    void AddAddressLabels(report::ReportBand& band, const std::string& idLabel, const std::string& idCaption);
    void ShowAddress(const std::string& idLabel);
    // The box filled in only at cessation: its date (rubric ceased) and the successor (rubric successor).
    void AddCessationBox(report::ReportBand& band, const std::string& heading,
                         const std::string& successorText, const std::string& ceased,
                         const std::string& successor);
    // The rows of rubrics 101 and 106.
    double AreaRows(report::ReportBand& band, double top);
    // The first page of the accounts: the address, the areas, the livestock manure and the
    // processed manure; gives the use of livestock manure (308).
    double ShowAccountsPage(const std::string& idLabel, const kv_list& forarbejdet);
    // Rubrics 101 and 106.
    void AreaRubrics(const ArealsumRec& areal, const HarmoniRec& harmoni);
    // Rubrics 109, 110, 103, 111, 112, 104 and 105.
    void PlantCoverRubrics(const PlantedaekkeRec& pd);
    // Rubrics 805, 806, 807 and their use 804, which it gives.
    double OtherOrganicRubrics(const NKvoteRec& kvote);
    // The quota of rubric 501.
    static double Quota(const NKvoteRec& kvote);

    // The state of the row sections at the start of a run, for the plan year.
    void StartRows(int32_t planYear);
    // How a row section moves on: cursor to the next row, or the empty row once (see NextRowOrEmpty).
    using NextRule = void (*)(int32_t& cursor, bool& emptyRow, const kv_list& list, int32_t planYear,
                              bool& more);

    // The four column heads over rows of fertiliser types, labels prefix + 0..3.
    void AddTypeColumnHeads(report::ReportBand& band, double top, const std::string& prefix,
                            const std::string& firstHead);
    // The rows of the manure types in rows' detail band, moved on by next; the empty row says so.
    void AddManureTypeRows(report::SubDetail& rows, NextRule next, std::string (*rubric)(int32_t kind));
    // A row of a manure type, and its values; the type adds to manureTotal_ and manureAccounts_.
    void AddManureTypeRow(report::ReportBand& row);
    void ClearManureTypeRow();
    void ShowManureType(const OrgGdnTypeRec& rec, const std::string& rubric);
    // The totals line "I alt (note)" under rows of types: the kg N of rubric all and of rubric accounts.
    void AddTypeTotals(report::ReportBand& foot, int note, const std::string& all,
                       const std::string& accounts, const std::string& allMark = "",
                       const std::string& accountsMark = "");

    // The rows of use handed over in rows' detail band, moved on by next, with the edition's texts
    // and its kg N figure; a received or handed-over row adds to receivedLand_ or handedOverLand_.
    struct TransferTexts {
        const char* received;
        const char* receivedSign;
        const char* handedOver;
        const char* handedOverSign;
        std::string (*kgN)(const OverdragetForbrugRec& rec);
    };
    void AddTransferRows(report::SubDetail& rows, NextRule next, TransferTexts texts);

    // The livestock units by kind (rubrics 201 to 204) from top; gives the top below them.
    double AddLivestockUnits(report::ReportBand& band, double top);
    // Rubrics 201 to 204, 209 and 403.
    void LivestockUnitRubrics(const HarmoniRec& h);
    // The signed declaration from top; gives the top below it.
    double AddDeclaration(report::ReportBand& band, double top);

    // The rows of the sections whose rubrics, signs and columns every edition shares; an edition
    // gives each row's text, in the order of the rubrics named. Each gives the top of the next row.
    // 310, 303, 304, 305, 307, 306, 309 and 308.
    double LivestockManureRows(report::ReportBand& band, double top, const std::array<const char*, 8>& texts);
    // 172 to 181.
    double ProcessedManureRows(report::ReportBand& band, double top,
                               const std::array<const char*, 10>& texts);
    // 708, 703, 705, 704, 707 and 706.
    double CommercialRows(report::ReportBand& band, double top, const std::array<const char*, 6>& texts);
    // 109, 110, 103, 111, 112, 104 and 105.
    double PlantCoverRows(report::ReportBand& band, double top, const std::array<const char*, 7>& texts);
    // 902, 401 and 404, and their values from the quota, the use and the livestock records.
    double BalanceRows(report::ReportBand& band, double top);
    void BalanceRubrics(const kv_list& husdyrhold);
    // 808 to 813.
    double UreaRows(report::ReportBand& band, double top, const std::array<const char*, 6>& texts);

    // Rubrics 310, 303, 304, 305, 307, 306 and 309 of the livestock manure, and their use 308,
    // which it gives.
    double LivestockManureRubrics(const HusrdyrGdnRec& g);
    // Rubrics 172 to 180 of the processed livestock manure, and their use 181, which it gives.
    double ProcessedManureRubrics(const ForarbejdetHusdyrGdnRec& f);

    struct CommercialAndUrea {
        double commercialUse = MissingReal; // 706; missing when nothing moved (706 prints 0)
        double ureaUse = MissingReal;       // 813
    };
    // Rubrics 703 to 708 of the commercial fertiliser and 808 to 813 of the urea.
    CommercialAndUrea CommercialAndUreaRubrics(const HandelsGdnRec& h);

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
    int32_t manureCursor_ = -1;
    int32_t transferCursor_ = -1;
    bool manureEmpty_ = false;
    bool transferEmpty_ = false;
    double quota_ = MissingReal;          // 501
    double totalUse_ = MissingReal;       // 901
    double manureTotal_ = MissingReal;    // 609
    double manureAccounts_ = MissingReal; // 610
    double receivedLand_ = MissingReal;   // 914
    double handedOverLand_ = MissingReal; // 915

private:
    struct SectionRubric {
        const char* rubric;
        const char* sign;
        Column column;
    };
    template <size_t N>
    double SectionRows(report::ReportBand& band, double top, const std::array<SectionRubric, N>& layout,
                       const std::array<const char*, N>& texts);
};

} // namespace kv::reports
