// Roughage sold in the period and its stocks at the start and end, in FE typed in FE, kg DM, ae,
// hkg or t, with the dry matter per FE and the contents per kg dry matter: the kg of the seven
// nutrients sold and held, and the end stocks carried into the next period.
#pragma once

#include "evledger/registration/feed_lines.h"

namespace kv {

class TdmSalgBeholdningGrovfoder : public TFeedArea {
public:
    TdmSalgBeholdningGrovfoder(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerHusdyr& husdyr,
                               TdmNormerAndet& andet);
    ~TdmSalgBeholdningGrovfoder() override;

    TEvChain SalgBeholdningGrovfoderSum{"SalgBeholdningGrovfoderSum"};
    TClientDataSet& cdsSalgBeholdningGrovfoderDetail = Detail.cds;
    TClientDataSet& cdsSalgBeholdningGrovfoderSum = SalgBeholdningGrovfoderSum.cds;
    TClientDataSet& cdsSalgBeholdningGrovfoderKons = Kons.cds;

    void actBasisVaerdi();

protected:
    TKonsFigures ComputeKons() override;

private:
    void QuantityChanged(TField& fe) override;
    bool CopyNorm(bool onChoice);
};

} // namespace kv
