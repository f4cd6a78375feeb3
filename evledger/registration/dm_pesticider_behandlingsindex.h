// The pesticide treatment index of the period: per crop the index reached in the four pest
// categories next to the crop's targets, the farm's area-weighted index and target per category
// and in total, the farm-level index of glyphosate products with its target, and the ratio.
#pragma once

#include <optional>

#include "evledger/registration/registration_area.h"

namespace kv {

class TdmNormerAfgroeder;

class TdmPesticiderBehandlingsindex : public TRegistrationArea {
public:
    TdmPesticiderBehandlingsindex(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerAfgroeder& crops);
    ~TdmPesticiderBehandlingsindex() override;

    TClientDataSet& cdsPesticiderBehandlingsindexDetail = Detail.cds;
    TClientDataSet& cdsPesticiderBehandlingsindexKons = Kons.cds;
    // The period's farm-level figures: glyphosate index and target, wild-oat index.
    TEvChain PesticiderBehandlingsindexMaalTal{"PesticiderBehandlingsindexMaalTal"};
    TClientDataSet& cdsPesticiderBehandlingsindexMaalTal = PesticiderBehandlingsindexMaalTal.cds;
    // The three latest periods' index including glyphosate.
    TEvChain PesticiderBehIndexUdskriftIndledning{"PesticiderBehIndexUdskriftIndledning"};
    TClientDataSet& cdsPesticiderBehIndexUdskriftIndledning = PesticiderBehIndexUdskriftIndledning.cds;

    // Kind 0 the glyphosate index, 1 the wild-oat index; empty clears it. False when it could not
    // be stored (the message shown).
    bool StoreFarmBI(int kind, std::optional<double> value);
    // The line's crop target and level from the crop norm again.
    void actBasisVaerdi();
    // The glyphosate target: the farm row's norm row, else the last valid in the period, else 0.
    double GlyphosateTarget();

    static constexpr const char* OneIndexMessage = "Mindst et af felterne under index skal være udfyldt";
    // The crops a line may choose: those that take part in the treatment index.
    static constexpr const char* CropFilter = "(f_afg_BI_afgr <> False)";

protected:
    TKonsFigures ComputeKons() override;

private:
    void ChooseCrop();
    void UpdateCropBI();
    void actCheckFelter();

    TdmNormerAfgroeder& crops_;
    bool choosing_ = false;
};

} // namespace kv
