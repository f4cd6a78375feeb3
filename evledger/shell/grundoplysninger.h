// The member row, the accounting periods and the base information per period of the property
// database: the period rules, the link of each period to the one that ends the day before it
// starts, the carry-over of stocks from that period, and the deletion of a period with every
// registration of it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "evledger/shell/ev_chain.h"
#include "evledger/shell/ev_instances.h"
#include "evledger/shell/ev_session.h"

namespace kv {

class TdmEvMain;

struct TPeriodItem {
    std::string Caption;
    int Id = 0;
};

class TdmGrundoplysninger : public TEvInstance {
public:
    // app gives the registration areas (by their slots) for deletion and carry-over; null: none.
    TdmGrundoplysninger(TdmEvMain& dm, TEvSession& session, TEvApplication* app = nullptr);
    ~TdmGrundoplysninger() override;

    TEvChain Medlem{"Medlem"};
    TEvChain Periode{"Periode"};
    TDAOQuery qryPeriodeTekster{"qryPeriodeTekster"};
    TEvChain Hovedaktivitet{"Hovedaktivitet"};
    TEvChain Biaktivitet{"Biaktivitet"};
    TEvChain Miljoegodkendelse{"Miljoegodkendelse"};
    TEvChain RessourceMiljoe{"RessourceMiljoe"};
    // The placeholder of every grid page before it is bound: always open, one field lf_dummy.
    TClientDataSet cdsTomDataset{"cdsTomDataset"};

    TClientDataSet& cdsMedlem() { return Medlem.cds; }
    TClientDataSet& cdsPeriode() { return Periode.cds; }

    // The norm texts the base information looks its texts up in (the other-norms module's
    // cdsNormTekster); until one is given, an empty list of its own.
    void SetNormTexts(TClientDataSet* texts);

    // The periods of cdsPeriode in its index order (start, then end), reloaded on every open
    // and after every post.
    std::vector<int> PeriodIds;
    std::vector<TDateTime> PeriodStarts, PeriodEnds;
    void LoadPeriodArrays();
    // While true a posted period is not put through the rules.
    bool PeriodChecksOff = false;
    // True when a period post began, false once the rules or the database refused it.
    bool PeriodPostChecked = false;

    // CurrentMemberId from the first member row, or 1 when there is none or it cannot be read.
    void ReadCurrentMember();
    // A member without periods gets one: 1 January to 31 December of the year before today's.
    // True when one was made.
    bool EnsureFirstPeriod(TDateTime today);
    // The period with the latest start (ties: the latest end); PeriodId 0 and both dates
    // now - 36500 days without any.
    void LatestPeriod(TDateTime& start, TDateTime& end, int& periodId);
    // The period with exactly these dates; periodId 0 when none.
    void LocatePeriod(TDateTime start, TDateTime end, int& periodId, int& prevConnected, int& newFlag);
    // The last period in index order that ends the day before startDate; 0 when none.
    int PreviousPeriodId(TDateTime startDate) const;
    // The previous and next period of the current one (by its exact dates) in index order;
    // false when there is none.
    bool NeighbourPeriod(bool next, int& id, TDateTime& start, TDateTime& end);
    // The rules of a period row (mode = its f_per_ny; ownId its id, 0 for a new row, so that a
    // changed period does not meet itself): false with the message.
    bool CheckPeriod(int mode, std::string& msg, TDateTime start, TDateTime end, int ownId) const;
    void LinkFollowingPeriod(int periodId, TDateTime endDate);
    // The items of the period box in index order.
    std::vector<TPeriodItem> PeriodItems();

    // The confirmation of the period dialog on the period start..end: it becomes current, every
    // period is linked again and the carried lines of periods left without a predecessor lose
    // their link.
    void ConfirmPeriods(TDateTime start, TDateTime end);
    // Deletes the period (not the current one, after "Slet linje ??"): the carried lines of its
    // followers lose their link, the followers' links become 0, its base information and the
    // registrations of every area go, then the period row. False when refused or answered No.
    bool DeletePeriod(TDateTime start, TDateTime end);

    void ClearFollowingLinks(int periodId);
    void ResetCarriedStocks(int periodId);
    void DeleteBaseInformation(int periodId);
    // Carries the previous connected period's end stocks into the current period.
    void TransferStocks();
    bool MemberHasMunicipality();

    // The area modules in the order their period rows are deleted, and the stock-keeping ones in
    // the order their stocks are carried.
    static const std::vector<EvSlot>& DeletionOrder();
    static const std::vector<EvSlot>& StockOrder();

private:
    void BuildMedlem();
    void BuildPeriode();
    void BuildBaseInformation(TEvChain& chain, const std::string& table, const std::string& tag,
                              const std::string& textIdField, const std::string& lookupName,
                              const std::string& lookupLabel, int lookupWidth);
    void PeriodBeforePost();
    void PeriodAfterPost();
    void ExecPeriodSql(const std::string& sql, int periodId);
    TEvAreaModule* Area(EvSlot slot) const;

    TdmEvMain& dm_;
    TEvSession& session_;
    TEvApplication* app_;
    TClientDataSet ownTexts_{"cdsNormTekster"};
    TClientDataSet* texts_ = &ownTexts_;
    std::vector<TField*> lookups_;
};

// "01.01.2004 - 31.12.2004": the two dates in the short date format of settings with its own "."
// separator; empty when a date cannot be shown.
std::string PeriodCaption(TDateTime start, TDateTime end);

} // namespace kv
