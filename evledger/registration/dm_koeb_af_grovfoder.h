// Roughage bought in the period and its stocks at the start and end, in feed units (FE) typed in
// any of five units, with the dry matter per FE and the contents per kg dry matter: the kg of the
// seven nutrients bought, in the stocks and fed, and the end stocks carried into the next period.
#pragma once

#include "evledger/registration/feed_lines.h"

namespace kv {

class TdmKoebAfGrovfoder : public TFeedArea {
public:
    TdmKoebAfGrovfoder(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerHusdyr& husdyr,
                       TdmNormerAndet& andet);
    ~TdmKoebAfGrovfoder() override;

    TEvChain KoebAfGrovfoderSum{"KoebAfGrovfoderSum"};
    TClientDataSet& cdsKoebAfGrovfoderDetail = Detail.cds;
    TClientDataSet& cdsKoebAfGrovfoderSum = KoebAfGrovfoderSum.cds;
    TClientDataSet& cdsKoebAfGrovfoderKons = Kons.cds;

    void actBasisVaerdi();

protected:
    TKonsFigures ComputeKons() override;

private:
    void QuantityChanged(TField&) override { actCheckFelter(); }
    bool CopyNorm(bool onChoice);
};

} // namespace kv
