// Roughage fed in the period: lines by feed in FE (typed in FE, kg DM, ae, hkg or t) with the dry
// matter per FE and the contents per kg dry matter, Sum lines by kind of roughage, and the kg of
// the seven nutrients fed; the lines can be copied from the roughage bought and in stock.
#pragma once

#include "evledger/registration/feed_lines.h"

namespace kv {

class TdmGrovfoderOpfodret : public TFeedArea {
public:
    TdmGrovfoderOpfodret(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerHusdyr& husdyr,
                         TdmNormerAndet& andet);
    ~TdmGrovfoderOpfodret() override;

    TEvChain GrovfoderOpfodretSum{"GrovfoderOpfodretSum"};
    TClientDataSet& cdsGrovfoderOpfodretDetail = Detail.cds;
    TClientDataSet& cdsGrovfoderOpfodretSum = GrovfoderOpfodretSum.cds;
    TClientDataSet& cdsGrovfoderOpfodretKons = Kons.cds;

    // Replaces the period's lines by the roughage bought + start − end; true when done.
    bool KopierFraKoebAfGrovfoder();
    void actBasisVaerdi();

protected:
    TKonsFigures ComputeKons() override;
    bool RecomputeOnOpen() const override { return false; }

private:
    void CopyNorm();
    void TwinsFromFe();
};

} // namespace kv
