// Skema B1, the receipts for livestock manure a farm delivers to others in one plan period: a
// front page summed per recipient and manure type, one receipt page and one detail page per
// recipient. The editions differ by the table in skema_b1_edition.h.
#pragma once

#include "reports/framework/data_sets.h"
#include "reports/framework/group_trigger.h"
#include "reports/framework/report_library.h"
#include "reports/framework/tbasis_rapport.h"
#include "reports/skemab1/skema_b1_edition.h"

#include <set>
#include <string>
#include <vector>

namespace kv::reports {

DllInfo SkemaB1Info(const SkemaB1Edition& edition);

class TSkemaB1 : public TBasisRapport {
public:
    explicit TSkemaB1(const SkemaB1Edition& edition) : edition_(edition) {}
    void CreateForm() override;
    bool AssignData(kv_strings* dataSets) override;
    bool HasData() override;

private:
    struct Sums {
        double kgN;
        double de;
    };
    void StartRun();
    void BuildFrontPage();
    void BuildReceipts();
    void BuildDetails();
    void AddressBlock(report::ReportBand& band, double top);
    void RecipientBlock(report::ReportBand& band, double top, const int& cursor, bool receipt);
    void CessationBox(report::ReportBand& band, double top);

    bool Eligible(const AfsatGdnRec& delivery, int32_t year) const;
    bool Eligible(int index) const;
    const AfsatGdnRec& Delivery(int index) const { return RecordAt<AfsatGdnRec>(*afsat_, index); }
    const OrgGdnLagreRec* Store(const AfsatGdnRec& delivery) const;
    std::string ManureType(const AfsatGdnRec& delivery) const;
    // Steps the cursor to the next eligible delivery; false past the end.
    bool Step(int& cursor) const;
    // The next eligible delivery after index, or -1.
    int NextEligible(int index) const;
    std::string GroupValue(const std::string& band) const;
    // The front-page sums of the pair at the cursor from there on, split by ViaGraessendeDyr
    // where the edition does.
    void SumPair(int cursor);
    bool SectionFront() const;
    bool SectionDetails() const;

    const SkemaB1Edition& edition_;
    kv_list* ejendom_ = nullptr;
    kv_list* periode_ = nullptr;
    kv_list* adresse_ = nullptr;
    kv_list* lagre_ = nullptr;
    kv_list* afsat_ = nullptr;
    kv_list* skemaB1_ = nullptr;

    int32_t year_ = 0;
    Sums front_{};
    Sums receipt_{};
    Sums detail_{};
    Sums pairPlain_{};
    Sums pairGrazing_{};
    bool pairHasPlain_ = false;
    bool pairHasGrazing_ = false;
    bool frontLinesRunning_ = false; // the front page's lines continue onto the next page
    int frontCursor_ = -1;
    int receiptCursor_ = -1;
    int detailCursor_ = -1;
    std::vector<std::string> printedPairs_;
    std::set<int> summed_; // the 2002/03 edition skips the deliveries a front-page line summed
    std::string lastReceiptKey_;
    std::string lastDetailKey_;
    ExpressionFunctions functions_;
};

} // namespace kv::reports
