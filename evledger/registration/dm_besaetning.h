// The herd of the period: one line per animal group with its animal units (DE) from the animal
// type's norm, and the period's row of totals: DE in all and per category, DE after manure sold
// and received and the change of manure stock, DE per ha of harmony area, and the nutrients in
// the herd's change of live weight and on pasture. The end stocks of animals carry into the next
// period.
#pragma once

#include <functional>
#include <utility>

#include "evledger/registration/nutrient_norms.h"
#include "evledger/registration/registration_area.h"
#include "platform/dao/dao_query.h"

namespace kv {

class TdmNormerHusdyr;

// What the herd reads of its neighbour areas and hands to them. An empty entry counts as 0 (or
// hands nothing on); an entry that raises makes the operation that asked fail and store nothing.
struct TBesaetningNeighbours {
    // DE bound in the organic manure in stock at the start and at the end of the period (by
    // default the organic-manure sale area's totals).
    std::function<std::pair<double, double>(int periodeId)> ManureStockDE;
    // The period's harmony area, ha (by default the area and production row's).
    std::function<double(int periodeId)> Harmoniareal;
    // The lines closed: kg N lost in stable and storage, DE in all, kg N of the manure lost in
    // the field.
    std::function<void(double staldLagertab, double antalDE, double marktab)> SaetStaldLagertab;
};

class TdmBesaetning : public TRegistrationArea {
public:
    TdmBesaetning(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerHusdyr& normer);
    ~TdmBesaetning() override;

    TClientDataSet& cdsBesaetningDetail = Detail.cds;
    TClientDataSet& cdsBesaetningKons = Kons.cds;
    TBesaetningNeighbours Neighbours;

    // Recomputes and stores the period's totals (the page runs it when it opens and after a
    // delete); raises with nothing stored when a figure cannot be had.
    void actUpdateKonsTable() { actUpdateKons(); }
    // The DE of the current line from its animal type's calculation type.
    void BeregnAntalDE();
    // The weights are required and editable unless the line's DE comes from its count alone.
    void actCheckFelter();
    // The current line's norm loss, manure name and standard weights, at level 1.
    void actBasisVaerdi();

    // The DE in manure sold and received, pushed by the organic-manure areas, and the harmony
    // area pushed by the area area; each stores DE after transfers / harmony area.
    void SaetDEAfsat(double antalDE);
    void SaetDEModtaget(double antalDE);
    void BeregnDEPrHa(double harmoniareal);
    // The current period's DE in all as stored; 0 without totals.
    double AntalDEIalt();
    // The notice on animal units for deviating weight limits, unless silenced for the period;
    // Yes silences it for the period.
    void VisDEAdvarsel(int periodeId);

    bool KeepsStocks() const override { return true; }
    // Carries the end count and weight of the previous period's lines into the start of the
    // period's lines, in one transaction: a line already carried is updated (or cut loose when
    // the previous end stock is empty), a previous line with a stock gets a new line.
    void HentBeholdninger(int periodeId, int forrigePeriodeId) override;
    void SletBeholdningerPeriode(int periodeId) override;

    // True while the lines open (the manure purchase area must not close them then).
    bool Opening() const { return opening_; }

protected:
    TKonsFigures ComputeKons() override;
    bool RecomputeOnOpen() const override { return false; }

private:
    void LoadNorms();
    void CloseNorms();
    void FillNormFields(TDataSet& ds);
    void AnimalTypeChosen();
    void StableSystemChosen();
    void CheckStockPairs(TDataSet& ds);
    void HandOverOnClose();
    // The period's harmony area and manure stock DE, through the neighbours.
    double Harmony(int periodeId) const;
    std::pair<double, double> StockDE(int periodeId) const;
    // Edits the period's one row of totals through set and stores it at once.
    void UpdateKonsRow(const std::function<void(TDataSet& k)>& set);
    int LinesPeriod();

    TdmNormerHusdyr& normer_;
    TNutrientNorms types_;
    TNutrientNorms stables_;
    TNutrientNorms manures_;
    TDAOQuery qryKonsTransfers{"qryBesaetningKonsTransfers"};
    TDAOQuery qryBesaetningVisDialog{"qryBesaetningVisDialog"};
    TDAOQuery qrySletBeholdningerPeriode{"qrySletBeholdningerPeriode"};
    bool opening_ = false;
    bool choosing_ = false;
};

} // namespace kv
