// Organic manure sold and in stock, in store and on the fields, at the start and end of the
// period: lines by manure type with their contents per tonne (Detail) and lines given as kg per
// kind of goods (Sum), totalled per nutrient for livestock manure and other organic manure, with
// the animal units in the manure sold and in the stocks and the N field loss of the manure sold.
// The end stocks carry into the next period.
#pragma once

#include <functional>

#include "evledger/registration/nutrient_norms.h"
#include "evledger/registration/registration_area.h"
#include "platform/dao/dao_query.h"

namespace kv {

class TdmNormerHusdyr;
class TdmNormerAndet;

class TdmSalgBeholdningOrganinskGoedning : public TRegistrationArea {
public:
    TdmSalgBeholdningOrganinskGoedning(TDAODatabase& dbEvEjendom, TEvSession& session,
                                       TdmNormerHusdyr& husdyr, TdmNormerAndet& andet);
    ~TdmSalgBeholdningOrganinskGoedning() override;

    TEvChain SalgBeholdningOrganiskGoedningSum{"SalgBeholdningOrganiskGoedningSum"};
    TClientDataSet& cdsSalgBeholdningOrganiskGoedningDetail = Detail.cds;
    TClientDataSet& cdsSalgBeholdningOrganiskGoedningSum = SalgBeholdningOrganiskGoedningSum.cds;
    TClientDataSet& cdsSalgBeholdningOrganiskGoedningKons = Kons.cds;

    // The DE in the manure sold, handed to the herd when the totals close.
    std::function<void(double antalDE)> SaetDEAfsat;

    // kg N of the sold livestock manure lost in the field, with the Sum lines' part; set by the
    // recomputation.
    double MarktabSolgtGoedning() const { return marktab_; }
    // The same for the current period's lines as they stand now, the lines opened (and closed
    // again, handing nothing on) when they are not open; nothing is stored.
    double CurrentFieldLoss();
    // The livestock manure's Detail lines alone, handed on when the lines close: -1 when no such
    // line gives one.
    std::function<void(double kg)> SaetMarktabSolgt;

    // The one-of-five rule on the current line's quantities.
    void actCheckFelter();
    // The current line's contents, N per DE and group from its manure type.
    void actBasisVaerdi();

    bool KeepsStocks() const override { return true; }
    // Carries both end stocks (store and fields) of the previous period's lines into the start
    // stocks, with the type and contents, in one transaction.
    void HentBeholdninger(int periodeId, int forrigePeriodeId) override;
    void SletBeholdningerPeriode(int periodeId) override;

protected:
    TKonsFigures ComputeKons() override;

private:
    void CopyNorm();
    // The Sum line's N per DE and requirements are locked in the grid unless it is manure sold.
    void LockRequirements();
    // kg N lost in the field from the livestock manure's Detail lines; NULL when no such line has
    // every operand.
    Variant DetailFieldLoss() const;
    TdmNormerHusdyr& husdyr_;
    TdmNormerAndet& andet_;
    TNutrientNorms manures_;
    TDAOQuery qrySletBeholdningerPeriode{"qrySletBeholdningerPeriode"};
    double marktab_ = 0;
    // Lines opened to read the field loss close without handing it on.
    bool quiet_ = false;
    bool copying_ = false;
};

} // namespace kv
