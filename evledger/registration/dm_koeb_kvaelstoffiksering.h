// Nitrogen fixed by the period's legume crops, line by line: each crop's type chooses which
// inputs the line needs and which rule gives its kg N fixed; the period's total counts as
// nitrogen brought into the farm.
#pragma once

#include <map>

#include "evledger/registration/registration_area.h"

namespace kv {

class TdmNormerAfgroeder;

class TdmKoebKvaelstoffiksering : public TRegistrationArea {
public:
    TdmKoebKvaelstoffiksering(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerAfgroeder& crops);

    TClientDataSet& cds_koeb_kvaelstoffiksering_detail = Detail.cds;
    TClientDataSet& cds_koeb_kvaelstoffiksering_kons = Kons.cds;

    // The crop's fixed share in percent on a JB number: JB 1-4 and 5-12 have a share each, any
    // other number, an empty argument or an unknown crop 0.
    int FixedShareForSoil(const Variant& cropId, const Variant& jbNr) const;
    // The line's kg N fixed (and per hectare) by its crop type's rule.
    void actBeregnVaerdier();
    // Which cells of the current line are editable and required, by its crop type.
    void actLaasFelter();
    // The crop's fixed share and level again.
    void actBasisVaerdi();

protected:
    TKonsFigures ComputeKons() override;

private:
    struct TCrop {
        int type = 0;
        Variant level, unit;
        double kgPerHa = 0, dryMatterPct = 0, nPctOfDryMatter = 0, nFactor = 0, kgDryMatterPerFe = 0;
        int share1to4 = 0, share5to12 = 0;
    };
    // The crops valid in the period, read when the lines open.
    void LoadCrops();
    const TCrop* CropOf(const Variant& id) const;
    void ChooseCrop();
    void SetYieldUnit(const Variant& unit);

    TdmNormerAfgroeder& crops_;
    std::map<int64_t, TCrop> cropNorms_;
    bool choosing_ = false;
};

} // namespace kv
