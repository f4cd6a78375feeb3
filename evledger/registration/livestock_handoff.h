// The field areas' hand-over as the herd takes it: the harmony area gives the period's DE per ha,
// the period's DE in all is the base of the stable water per unit. The cultivated area belongs
// to the reference figures, which take it through CultivatedArea once they are made.
#pragma once

#include <functional>

#include "evledger/registration/field_area_handoff.h"

namespace kv {

class TdmBesaetning;

class TLivestockHandoff : public TFieldAreaHandoff {
public:
    explicit TLivestockHandoff(TdmBesaetning& herd) : herd_(herd) {}

    void BeregnDEPrHa(double harmoniAreal) override;
    void SaetDyrketAreal(double dyrketAreal) override;
    double AntalDE() override;

    std::function<void(double dyrketAreal)> CultivatedArea;

private:
    TdmBesaetning& herd_;
};

} // namespace kv
