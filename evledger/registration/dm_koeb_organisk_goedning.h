// Organic manure bought: lines by manure type with their contents per tonne (Detail) and lines
// given as kg per manure group (Sum), totalled per nutrient for livestock manure and other
// organic manure, with the animal units in the manure received and the N field loss of the
// manure bought.
#pragma once

#include <functional>

#include "evledger/registration/nutrient_norms.h"
#include "evledger/registration/registration_area.h"

namespace kv {

class TdmNormerHusdyr;

class TdmKoebOrganiskGoedning : public TRegistrationArea {
public:
    TdmKoebOrganiskGoedning(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerHusdyr& husdyr);
    ~TdmKoebOrganiskGoedning() override;

    TEvChain KoebBeholdningOrganiskGoedningSum{"KoebBeholdningOrganiskGoedningSum"};
    TClientDataSet& cdsKoebBeholdningOrganiskGoedningDetail = Detail.cds;
    TClientDataSet& cdsKoebBeholdningOrganiskGoedningSum = KoebBeholdningOrganiskGoedningSum.cds;
    TClientDataSet& cdsKoebBeholdningOrganiskGoedningKons = Kons.cds;

    // The DE in the manure received, handed to the herd when the totals close.
    std::function<void(double antalDE)> SaetDEModtaget;

    // kg N of the manure bought lost in the field: every Detail line's, with the Sum lines' part
    // after their receivers' requirements; set by the recomputation.
    double MarktabIndkoebtGoedning() const { return marktab_; }
    // The same for the current period's lines as they stand now, the lines opened (and closed
    // again, handing nothing on) when they are not open; nothing is stored.
    double CurrentFieldLoss();
    // The Detail lines' part alone, handed on when the lines close: -1 when no line gives one.
    std::function<void(double kg)> SaetMarktabIndkoebtOrg;

    // The current line's contents, N per DE and group from its manure type.
    void actBasisVaerdi();

protected:
    TKonsFigures ComputeKons() override;

private:
    void CopyNorm();
    // kg N lost in the field from the Detail lines; NULL when no line has every operand.
    Variant DetailFieldLoss() const;
    TdmNormerHusdyr& husdyr_;
    TNutrientNorms manures_;
    double marktab_ = 0;
    // Lines opened to read the field loss close without handing it on.
    bool quiet_ = false;
    bool copying_ = false;
};

} // namespace kv
