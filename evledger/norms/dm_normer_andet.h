// The other norm tables: levels, units, texts and their groups, counties, municipalities, goods
// types, fuel kinds and types, waste storage and disposal, and the unit names by id that the
// registration grids show.
#pragma once

#include <array>
#include <string>

#include "evledger/norms/norm_table.h"
#include "evledger/shell/ev_instances.h"

namespace kv {

class TdmNormerAfgroeder;

class TdmNormerAndet : public TEvInstance {
public:
    TdmNormerAndet(TDAODatabase& dbEvNormer, TEvSession& context);

    // The crop module, whose deposition rows the municipalities look up; completes the
    // municipalities' dataset (once).
    void SetCropNorms(TdmNormerAfgroeder& crops);

    TNormTable NormNiveau;
    TNormTable NormTekstgruppe;
    TNormTable NormBraendstofart;
    TNormTable NormEnheder;
    TNormTable NormTekster;
    TNormTable NormAmt;
    TNormTable NormKommune;
    TNormTable NormVaretype;
    TNormTable NormBraendstoftype;
    TNormTable NormAffaldBortskaf;
    TNormTable NormAffaldOpbevar;
    // For a waste type, the storage (disposal) methods allowed for it: read-only joins.
    TNormTable NormAffaldOpbevarTekster;
    TNormTable NormAffaldBortdkafTekster;

    TClientDataSet& cdsNormNiveau = NormNiveau.cds;
    TClientDataSet& cdsNormTekstgruppe = NormTekstgruppe.cds;
    TClientDataSet& cdsNormBraendstofart = NormBraendstofart.cds;
    TClientDataSet& cdsNormEnheder = NormEnheder.cds;
    TClientDataSet& cdsNormTekster = NormTekster.cds;
    TClientDataSet& cdsNormAmt = NormAmt.cds;
    TClientDataSet& cdsNormKommune = NormKommune.cds;
    TClientDataSet& cdsNormVaretype = NormVaretype.cds;
    TClientDataSet& cdsNormBraendstoftype = NormBraendstoftype.cds;
    TClientDataSet& cdsNormAffaldBortskaf = NormAffaldBortskaf.cds;
    TClientDataSet& cdsNormAffaldOpbevar = NormAffaldOpbevar.cds;

    // Unit names (at most 10 characters) by f_enh_id, 0 to 1000.
    std::array<std::string, 1001> UnitNames;
    // Reads the units valid in the current period into UnitNames. A unit id outside 0 to 1000
    // raises ERangeError; the names read before it stay.
    void LoadUnitNames();

private:
    TdmNormerAfgroeder* crops_ = nullptr;
};

// The first n characters of a UTF-8 text.
std::string FirstCharacters(const std::string& text, std::size_t n);

} // namespace kv
