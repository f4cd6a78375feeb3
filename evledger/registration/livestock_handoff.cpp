// The herd's side of the field areas' hand-over.
#include "evledger/registration/livestock_handoff.h"

#include "evledger/registration/dm_besaetning.h"

namespace kv {

void TLivestockHandoff::BeregnDEPrHa(double harmoniAreal) {
    herd_.BeregnDEPrHa(harmoniAreal);
}

void TLivestockHandoff::SaetDyrketAreal(double dyrketAreal) {
    if (CultivatedArea) {
        CultivatedArea(dyrketAreal);
    }
}

double TLivestockHandoff::AntalDE() {
    return herd_.AntalDEIalt();
}

} // namespace kv
